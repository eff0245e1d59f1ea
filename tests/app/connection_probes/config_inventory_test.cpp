/*
 * Turns literal JSON text into configurations and checks what the inventory parser, the candidate
 * collector and the validator make of them. A parse result has two layers: the outer one tells
 * whether the step worked, the inner one whether there is an inventory, so the tests dereference
 * once or twice. Tables of named rows feed the parameterized tests, where a row holds its input
 * next to the expected outcome. The shared sample kMixed serves the parsing, collecting, decoding
 * and validator tests alike, so a change to one entry can shift what several of them expect.
 */
#include "app/connection/config_inventory.h"
#include "app/connection/config_validator.h"

#include "common/base64.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QStringList>

using qm::Json;
using qm::NodeEndpoint;

namespace {

Json json(const char* text) {
    return Json::parse(text);
}

// Keeps the order and any repeats, so comparing the result also checks sequence and count, not
// just membership.
QStringList tagsOf(const std::vector<NodeEndpoint>& endpoints) {
    QStringList tags;
    for (const auto& endpoint : endpoints) tags << endpoint.tag;
    return tags;
}

// Every node type, a non-node, a group of groups and a node reachable twice.
const char* kMixed = R"({"outbounds": [
  {"type": "urltest", "tag": "auto", "outbounds": ["US", "direct", "n-vless", "JP"]},
  {"type": "selector", "tag": "US", "outbounds": ["n-trojan", "n-vless"]},
  {"type": "selector", "tag": "JP", "outbounds": ["n-vmess", "n-trojan"]},
  {"type": "direct", "tag": "direct"},
  {"type": "trojan", "tag": "n-trojan", "server": "t.example", "server_port": 443,
   "tls": {"enabled": true, "server_name": "sni.example", "alpn": ["h2", "http/1.1"]}},
  {"type": "vless", "tag": "n-vless", "server": "10.0.0.1", "server_port": 8443, "tls": {"enabled": true}},
  {"type": "vmess", "tag": "n-vmess", "server": "v.example", "server_port": 80},
  {"type": "anytls", "tag": "n-anytls", "server": "a.example", "server_port": 1},
  {"type": "shadowsocks", "tag": "n-ss", "server": "s.example", "server_port": 8388},
  {"type": "shadowtls", "tag": "n-stls", "server": "st.example", "server_port": 443},
  {"type": "http", "tag": "n-http", "server": "h.example", "server_port": 3128},
  {"type": "socks", "tag": "n-socks", "server": "so.example", "server_port": 1080},
  {"type": "hysteria2", "tag": "n-other", "server": "o.example", "server_port": 443},
  {"type": "vless", "tag": "n-textport", "server": "x.example", "server_port": "443"},
  {"type": "vless", "tag": "n-zeroport", "server": "x.example", "server_port": 0},
  {"type": "vless", "tag": "n-noserver", "server": "", "server_port": 443}
]})";

// Sixteen entries yield three groups and eight endpoints. The direct and hysteria2 entries drop
// out, and so do the three vless entries with a text port, port 0 or an empty server. A single
// unusable node is skipped and does not spoil the rest of the inventory.
TEST(NodeInventory, ReadsNodesAndGroupsOfEveryType) {
    const auto inventory = *qm::parseNodeInventory(json(kMixed));
    ASSERT_TRUE(inventory);
    // Endpoints come in the order of the outbounds list, not grouped by type.
    EXPECT_EQ(tagsOf(inventory->endpoints()),
              (QStringList{"n-trojan", "n-vless", "n-vmess", "n-anytls", "n-ss", "n-stls", "n-http", "n-socks"}));
    // The last value is the entry's zero-based position in outbounds: auto is 0, US 1, JP 2,
    // direct 3 and n-trojan 4.
    EXPECT_EQ(*inventory->endpoint("n-trojan"),
              (NodeEndpoint{"n-trojan", "t.example", 443, QString("sni.example"), {"h2", "http/1.1"}, 4}));
    EXPECT_EQ(inventory->endpoint("n-vless")->serverName, std::nullopt);  // IP literal
    ASSERT_EQ(inventory->groups().size(), 3u);
    // A group keeps its member tags as written, including "direct", which is no endpoint. Such
    // members are dropped later, when candidates are collected.
    EXPECT_EQ(inventory->groups()[0], (qm::NodeGroup{"auto", "urltest", {"US", "direct", "n-vless", "JP"}}));
    EXPECT_EQ(inventory->group("JP")->type, "selector");
}

// Trace from "auto": US gives n-trojan and n-vless, "direct" gives nothing, n-vless is already
// taken, and JP adds n-vmess while its n-trojan is a repeat.
TEST(NodeInventory, CollectsCandidatesDepthFirstOnce) {
    const auto inventory = **qm::parseNodeInventory(json(kMixed));
    EXPECT_EQ(tagsOf(qm::collectCandidates(inventory, "auto")), (QStringList{"n-trojan", "n-vless", "n-vmess"}));
    // With US ruled out, n-vless comes first as a direct member of "auto", then JP adds n-vmess
    // and n-trojan. Excluding a group does not exclude its nodes, which stay reachable by another
    // way.
    EXPECT_EQ(tagsOf(qm::collectCandidates(inventory, "auto", [](const QString& tag) { return tag == "US"; })),
              (QStringList{"n-vless", "n-vmess", "n-trojan"}));
    // The predicate applies to the entry group as well as to the groups nested in it.
    EXPECT_TRUE(qm::collectCandidates(inventory, "auto", [](const QString& tag) { return tag == "auto"; }).empty());
    EXPECT_TRUE(qm::collectCandidates(inventory, "n-trojan").empty());  // a node is no entry
    EXPECT_TRUE(qm::collectCandidates(inventory, "missing").empty());
}

// A and B hold nothing but each other, so a walk that did not remember the groups it had visited
// would never return. There is no node in the loop, hence the empty result.
TEST(NodeInventory, CollectingFromAGroupLoopEnds) {
    const auto inventory = **qm::parseNodeInventory(json(R"({"outbounds": [
        {"type": "selector", "tag": "A", "outbounds": ["B"]},
        {"type": "selector", "tag": "B", "outbounds": ["A"]}]})"));
    EXPECT_TRUE(qm::collectCandidates(inventory, "A").empty());
}

// The name becomes the suffix of the generated test name, so GoogleTest needs it to be unique in
// its table and free of spaces and punctuation.
struct MalformedCase {
    const char* name;
    const char* config;
};

// These rows break the structure itself, unlike a node with a bad port, and one such entry voids
// the whole inventory. The duplicate tags sit on entries of different types, because tags share
// one namespace. An absent member list is fatal here, whereas the validator merely reports it as
// "empty-group".
const MalformedCase kMalformed[] = {
    {"OutboundsMissing", R"({"route": {}})"},
    {"OutboundsNotAList", R"({"outbounds": {}})"},
    {"EntryNotAMap", R"({"outbounds": ["x"]})"},
    {"TagANumber", R"({"outbounds": [{"type": "direct", "tag": 5}]})"},
    {"TagEmpty", R"({"outbounds": [{"type": "direct", "tag": ""}]})"},
    {"TypeMissing", R"({"outbounds": [{"tag": "a"}]})"},
    {"DuplicateTag", R"({"outbounds": [{"type": "direct", "tag": "a"}, {"type": "block", "tag": "a"}]})"},
    {"GroupWithoutList", R"({"outbounds": [{"type": "urltest", "tag": "g"}]})"},
    {"GroupMemberNotText", R"({"outbounds": [{"type": "selector", "tag": "g", "outbounds": ["a", 1]}]})"},
};

class MalformedInventoryTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInventoryTest, YieldsNoInventoryAtAll) {
    const auto inventory = qm::parseNodeInventory(json(GetParam().config));
    // The outer layer must hold a value: a malformed configuration is a regular answer, "no
    // inventory", and not a failed step. The assertion also guards the dereference below it.
    ASSERT_TRUE(inventory.has_value());
    EXPECT_FALSE(*inventory);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedInventoryTest, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// A number inside an ALPN list empties the outer layer, in contrast to the malformed table, where
// just the inner one is empty. Code that handles the two outcomes differently depends on this
// split.
TEST(NodeInventory, AlpnListWithANumberFailsTheStep) {
    const auto config = json(R"({"outbounds": [
        {"type": "trojan", "tag": "t", "server": "t.example", "server_port": 443, "tls": {"alpn": ["h2", 2]}}]})");
    EXPECT_FALSE(qm::parseNodeInventory(config).has_value());
    EXPECT_FALSE(qm::parseEncodedInventory(qm::encodeEngineConfig(config)));
}

// The outbound is a bare object without type or tag, since the two functions under test are called
// on it directly. A serverName of std::nullopt expects that there is no name to verify.
struct ServerNameCase {
    const char* name;
    const char* outbound;
    std::optional<QString> serverName;
    QStringList alpn;
};

// A non-empty server_name wins, otherwise the server itself is used unless it is an IPv4 or IPv6
// address. For certificate, reality and ech the mere presence of the key removes the name, even
// with null, an empty object or "enabled": false as its value. TLS must be enabled with a real
// true, so 1 does not count. ALPN is read independently of that: TlsOff has no name but still
// yields h2.
const ServerNameCase kServerNames[] = {
    {"NamedServer", R"({"server": "1.2.3.4", "tls": {"enabled": true, "server_name": "sni.example"}})", "sni.example", {}},
    {"HostAsName", R"({"server": "h.example", "tls": {"enabled": true, "server_name": ""}})", "h.example", {}},
    {"Ipv4Address", R"({"server": "1.2.3.4", "tls": {"enabled": true}})", std::nullopt, {}},
    {"Ipv6Address", R"({"server": "2001:db8::1", "tls": {"enabled": true}})", std::nullopt, {}},
    {"TlsOff", R"({"server": "h.example", "tls": {"enabled": false, "alpn": ["h2"]}})", std::nullopt, {"h2"}},
    {"EnabledNotTrue", R"({"server": "h.example", "tls": {"enabled": 1}})", std::nullopt, {}},
    {"NoTls", R"({"server": "h.example"})", std::nullopt, {}},
    {"Insecure", R"({"server": "h.example", "tls": {"enabled": true, "insecure": true}})", std::nullopt, {}},
    {"Reality", R"({"server": "h.example", "tls": {"enabled": true, "server_name": "s", "reality": {}}})", std::nullopt, {}},
    {"PinnedEvenWhenNull", R"({"server": "h.example", "tls": {"enabled": true, "certificate": null}})", std::nullopt, {}},
    {"Ech", R"({"server": "h.example", "tls": {"enabled": true, "ech": {"enabled": false}}})", std::nullopt, {}},
    {"AlpnAsOneText", R"({"server": "h.example", "tls": {"enabled": true, "alpn": "h2"}})", "h.example", {"h2"}},
    {"AlpnEmptyText", R"({"server": "h.example", "tls": {"enabled": true, "alpn": ""}})", "h.example", {}},
};

class ServerNameTest : public testing::TestWithParam<ServerNameCase> {};

TEST_P(ServerNameTest, DecidesWhatTheProbeVerifies) {
    const auto& c = GetParam();
    const auto outbound = json(c.outbound);
    // The host is passed separately as the fallback name, so each row needs a textual "server" for
    // this line to read.
    EXPECT_EQ(qm::probeServerName(outbound, QString::fromStdString(outbound["server"].get<std::string>())), c.serverName);
    // A lone text counts as a list of one, and an empty text as an empty list.
    EXPECT_EQ(*qm::readAlpn(outbound), c.alpn);
}

INSTANTIATE_TEST_SUITE_P(Table, ServerNameTest, testing::ValuesIn(kServerNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Each rejected input fails at a later stage than the one before it: the base64 alphabet, then the
// text encoding, then the kind of JSON value.
TEST(NodeInventory, EncodedInventoryNeedsBase64Utf8AndAnObject) {
    EXPECT_TRUE(qm::parseEncodedInventory(qm::encodeEngineConfig(json(kMixed))));
    EXPECT_FALSE(qm::parseEncodedInventory(u"not base64!"));
    // The base64 here is valid, but the bytes 0xff and 0xfe cannot occur in UTF-8, so decoding
    // must stop before the braces are read as JSON.
    EXPECT_FALSE(qm::parseEncodedInventory(QString::fromLatin1(qm::encodeBase64("\xff\xfe{}"))));
    EXPECT_FALSE(qm::parseEncodedInventory(QString::fromLatin1(qm::encodeBase64("[1, 2]"))));
}

// --- validator ------------------------------------------------------------------------------

struct ValidatorCase {
    const char* name;
    const char* config;
    // Expected codes in exact order. The subject follows the colon, and a reference adds its
    // target after "->".
    QStringList issues;
};

// Unlike the parser, the validator carries on after a bad entry. In MalformedEntryAndGoOn the
// numeric tag and the bare "x" count as malformed, while two empty tags are reported as duplicates
// of each other. In GroupProblems "ep" is a valid member because endpoint tags count too, and "b"
// exists but is not in g's list, so it fails as the default. A loop is reported once, under the
// group listed first.
const ValidatorCase kValidatorCases[] = {
    {"CleanConfiguration", kMixed, {}},
    {"OutboundsMissing", R"({"route": {"final": "x"}})", {"outbounds-missing"}},
    {"MalformedEntryAndGoOn",
     R"({"outbounds": [{"type": "direct", "tag": 5}, "x", {"type": "direct", "tag": ""}, {"type": "direct", "tag": ""}]})",
     {"outbound-malformed", "outbound-malformed", "duplicate-tag:"}},
    {"DuplicateTag", R"({"outbounds": [{"type": "direct", "tag": "T"}, {"type": "block", "tag": "T"}]})",
     {"duplicate-tag:T"}},
    {"GroupProblems",
     R"({"outbounds": [{"type": "selector", "tag": "g", "outbounds": ["a", "a", "ghost", "ep"], "default": "b"},
                       {"type": "urltest", "tag": "e"}, {"type": "direct", "tag": "a"}, {"type": "direct", "tag": "b"}],
         "endpoints": [{"type": "wireguard", "tag": "ep"}]})",
     {"duplicate-member:g", "missing-member:g->ghost", "default-not-a-member:g->b", "empty-group:e"}},
    {"MissingDetour",
     R"({"outbounds": [{"type": "vless", "tag": "n", "detour": "gone"}, {"type": "vless", "tag": "m", "detour": "n"}]})",
     {"missing-detour:n->gone"}},
    {"TwoGroupLoopReportsItsFirstGroup",
     R"({"outbounds": [{"type": "selector", "tag": "A", "outbounds": ["B"]}, {"type": "selector", "tag": "B", "outbounds": ["A"]}]})",
     {"cycle:A"}},
    {"SelfLoop", R"({"outbounds": [{"type": "urltest", "tag": "S", "outbounds": ["S"]}]})", {"cycle:S"}},
    {"NestedRuleNamesUnknownOutbound",
     R"({"outbounds": [{"type": "direct", "tag": "d"}],
         "route": {"rules": [{"type": "logical", "rules": [{"outbound": "T"}, {"outbound": "d"}]}]}})",
     {"dangling:route.rules.outbound->T"}},
    {"EveryReferencePath",
     R"({"outbounds": [{"type": "direct", "tag": "d"}],
         "route": {"final": "x1", "rules": [{"outbound": "x2"}], "rule_set": [{"detour": "x3", "download_detour": "x4"}]},
         "dns": {"servers": [{"detour": "x5", "download_detour": "x6"}], "rules": [{"outbound": "x7"}]},
         "endpoints": [{"tag": "ep", "detour": "x8"}], "inbounds": [{"detour": "x9"}],
         "services": [{"download_detour": "x10"}], "ntp": {"detour": "x11"}})",
     {"dangling:route.final->x1", "dangling:route.rules.outbound->x2", "dangling:route.rule_set.detour->x3",
      "dangling:route.rule_set.download_detour->x4", "dangling:dns.servers.detour->x5",
      "dangling:dns.servers.download_detour->x6", "dangling:dns.rules.outbound->x7", "dangling:endpoints.detour->x8",
      "dangling:inbounds.detour->x9", "dangling:services.download_detour->x10", "dangling:ntp.detour->x11"}},
    {"ShapesThatAreNotListsAreSkipped",
     R"({"outbounds": [], "route": {"rules": {"outbound": "x"}, "final": ""}, "dns": [], "inbounds": {"detour": "x"}})",
     {}},
};

class ValidatorTest : public testing::TestWithParam<ValidatorCase> {};

// Reference paths leave out list positions and nesting: a rule inside a logical rule is still
// "route.rules.outbound". An outbound's own unknown detour has the separate code "missing-detour".
// An empty "final" counts as not set, and sections of the wrong shape are passed over without an
// issue.
TEST_P(ValidatorTest, ListsIssuesInOrder) {
    EXPECT_EQ(qm::validateEngineConfig(json(GetParam().config)), GetParam().issues);
}

INSTANTIATE_TEST_SUITE_P(Table, ValidatorTest, testing::ValuesIn(kValidatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
