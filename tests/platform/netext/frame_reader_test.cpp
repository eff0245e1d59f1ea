/*
 * Feeds byte streams to the frame reader and puts tunnel network settings through their JSON form
 * and their validity check. Good frames come from encodeFrame; bad ones come from rawFrame, which
 * writes whatever length it is told. The frame tests append bytes first and then call next,
 * reading the returned status. The settings test proves one full set acceptable before it breaks
 * single fields of it.
 */
#include "platform/netext/frame_reader.h"
#include "platform/netext/protocol.h"
#include "platform/netext/tunnel_network_settings.h"

#include <QtEndian>

#include <gtest/gtest.h>

using qm::netext::FrameReader;
using Json = nlohmann::ordered_json;

namespace {

// The length is passed apart from the payload so that a case can announce a size it does not
// carry. The prefix is four bytes, big endian, and qToBigEndian overwrites all of the
// uninitialized ones.
QByteArray rawFrame(const QByteArray& payload, quint32 length) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(length, frame.data());
    return frame + payload;
}

TEST(FrameReaderTest, ReassemblesMessagesSplitAnywhere) {
    const Json first{{"v", 1}, {"type", "hello"}, {"id", 1}, {"bundleId", "com.example"}};
    const Json second{{"v", 1}, {"type", "loadAll"}, {"id", 2}};
    const QByteArray stream = qm::netext::encodeFrame(first) + qm::netext::encodeFrame(second);
    FrameReader reader;
    std::vector<Json> seen;
    // One byte per append puts a split at every position, inside the length prefix too. The inner
    // loop drains the reader after each byte and stops at the first status other than Message.
    for (char byte : stream) {
        reader.append(QByteArray(1, byte));
        Json message;
        QString why;
        while (reader.next(message, why) == FrameReader::Status::Message) seen.push_back(message);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], first);
    EXPECT_EQ(seen[1], second);
}

struct BadCase {
    const char* name;
    QByteArray bytes;
};

// The lengths of the JSON cases match their payloads, 16 for {"type":"hello"} for example, so
// those frames are complete and fail on content. The over_the_cap frame has no payload at all: it
// must be refused from its prefix, without waiting for the body.
const BadCase kBad[] = {
    {"zero_length", rawFrame({}, 0)},
    {"over_the_cap", rawFrame({}, qm::netext::protocol::kMaxFrameBytes + 1)},
    {"not_json", rawFrame("{nope", 5)},
    {"json_list", rawFrame("[1]", 3)},
    {"no_version", rawFrame(R"({"type":"hello"})", 16)},
    {"other_version", rawFrame(R"({"v":2,"type":"hello"})", 22)},
    {"no_type", rawFrame(R"({"v":1,"id":1})", 14)},
};

class BadFrameTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadFrameTest, IsMalformed) {
    FrameReader reader;
    reader.append(GetParam().bytes);
    Json message;
    QString why;
    EXPECT_EQ(reader.next(message, why), FrameReader::Status::Malformed);
    EXPECT_FALSE(why.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Frames, BadFrameTest, testing::ValuesIn(kBad), [](const auto& info) { return std::string(info.param.name); });

TEST(TunnelNetworkSettingsTest, RoundTripsAndRejectsWhatTheSystemWould) {
    using namespace qm::netext;
    TunnelNetworkSettings settings;
    settings.tunnelRemoteAddress = QStringLiteral("127.0.0.1");
    settings.mtu = 9000;
    settings.dns = DnsSettings{{QStringLiteral("172.19.0.2")}, {QString()}, true};
    settings.ipv4 = IPv4Settings{{QStringLiteral("172.19.0.1")}, {QStringLiteral("255.255.255.252")}, {IPv4Route::defaultRoute()},
                                 {{QStringLiteral("17.0.0.0"), QStringLiteral("255.0.0.0")}, {QStringLiteral("224.0.0.0"), QStringLiteral("240.0.0.0")}}};
    settings.ipv6 = IPv6Settings{{QStringLiteral("fdfe:dcba:9876::1")}, {126}, {IPv6Route::defaultRoute()}, {{QStringLiteral("ff00::"), 8}}};
    settings.proxy = ProxySettings{ProxyServer{QStringLiteral("127.0.0.1"), 2080}, ProxyServer{QStringLiteral("127.0.0.1"), 2080}, true, true};
    EXPECT_EQ(networkSettingsFromJson(toJson(settings)), settings);
    EXPECT_EQ(rejectionOf(settings), std::nullopt);

    struct Change {
        const char* name;
        std::function<void(TunnelNetworkSettings&)> apply;
    };
    // Each entry spoils one field: a mask with a gap in its ones, an address left without a mask,
    // a prefix above 128 bits, a port above 65535.
    const Change changes[] = {
        {"remote", [](auto& s) { s.tunnelRemoteAddress = QStringLiteral("localhost"); }},
        {"mtu", [](auto& s) { s.mtu = 20; }},
        {"mask", [](auto& s) { s.ipv4->subnetMasks = {QStringLiteral("255.0.255.0")}; }},
        {"v4_address", [](auto& s) { s.ipv4->addresses = {QStringLiteral("fd00::1")}; }},
        {"unpaired", [](auto& s) { s.ipv4->subnetMasks.clear(); }},
        {"prefix", [](auto& s) { s.ipv6->networkPrefixLengths = {129}; }},
        {"dns", [](auto& s) { s.dns->servers = {QStringLiteral("dns.example")}; }},
        {"port", [](auto& s) { s.proxy->httpServer->port = 70000; }},
    };
    for (const auto& change : changes) {
        // A fresh copy for each change keeps an earlier fault from causing a later rejection.
        TunnelNetworkSettings changed = settings;
        change.apply(changed);
        EXPECT_NE(rejectionOf(changed), std::nullopt) << change.name;
    }
}

}  // namespace
