/*
 * Checks the two halves of reordering by latency: planReorder turns an entry tag, a stage and
 * probe results into a ReorderPlan, and reorderUrltestMembers applies a plan to a configuration.
 * The rewrite tests build their plans by hand, so a failure there does not come from the planner.
 * The rest pins the two comparisons that tell a change of urltest order from other edits, the
 * one-line text of a connect outcome and the country-code test. Planner and rewrite tests share
 * one configuration, so a change to it moves the expectations of both.
 */
#include "app/connection/reorder_plan.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

using qm::Json;
using qm::NodeHealth;
using qm::ReorderPlan;

namespace {

// Nodes at outbound positions 2, 4, 5, 7 and 8; "US" and "JP" are country groups.
const char* kInventoryConfig = R"({"log": {"level": "warn"}, "outbounds": [
  {"type": "urltest", "tag": "auto", "outbounds": ["na", "nb", "nc", "nd", "ne"], "interval": "3m"},
  {"type": "direct", "tag": "direct"},
  {"type": "vless", "tag": "na", "server": "a.example", "server_port": 443},
  {"type": "block", "tag": "block"},
  {"type": "vless", "tag": "nd", "server": "d.example", "server_port": 443},
  {"type": "vless", "tag": "nc", "server": "c.example", "server_port": 443},
  {"type": "urltest", "tag": "countries", "outbounds": ["JP", "US", "DE", "direct"]},
  {"type": "vless", "tag": "nb", "server": "b.example", "server_port": 443},
  {"type": "vless", "tag": "ne", "server": "e.example", "server_port": 443},
  {"type": "selector", "tag": "JP", "outbounds": ["na"]},
  {"type": "selector", "tag": "US", "outbounds": ["ne", "nd"]},
  {"type": "selector", "tag": "DE", "outbounds": ["nb"]},
  {"type": "selector", "tag": "only-direct", "outbounds": ["direct"]}
], "route": {"final": "auto"}})";

// The two stars unwrap a nested result with no check between them, so the configuration above has
// to stay one that the parser accepts.
qm::NodeInventory inventory() {
    return **qm::parseNodeInventory(Json::parse(kInventoryConfig));
}

// Results are matched by server and port, not by tag: node "na" is found under "a.example|443|".
// The port is fixed because the vless nodes above all use 443.
QString keyOf(const char* server) {
    return QString::fromLatin1(server) + "|443|";
}

// A nullopt latency becomes a default NodeHealth, which the planner treats as unreachable. A
// server left out of the list has no entry at all, which is a different case: it was not measured
// and is not listed as failed.
QHash<QString, NodeHealth> fresh(std::initializer_list<std::pair<const char*, std::optional<int>>> results) {
    QHash<QString, NodeHealth> map;
    for (const auto& [server, latency] : results) map.insert(keyOf(server), latency ? NodeHealth{true, *latency} : NodeHealth{});
    return map;
}

// b and d tie at 20. "nd" stands at position 4 and "nb" at 7, so the full order by speed is nd,
// nb, nc, na, ne.
const auto kLatencies = fresh({{"a.example", 80}, {"b.example", 20}, {"c.example", 50}, {"d.example", 20}, {"e.example", 90}});
// Locks go by group tag. Locking "DE" does not lock its member "nb" where another group, such as
// "auto", lists that node directly.
const auto kLocked = [](const QString& tag) { return tag == "DE" || tag == "locked-entry"; };

struct PlanCase {
    const char* name;
    const char* entry;
    int stage;
    QHash<QString, NodeHealth> fresh;
    // Compared as a whole: whether to reorder, the reason, the stage, the nodes to promote, the
    // nodes to move last and the locked groups.
    ReorderPlan expected;
};

// Stage 0 promotes the three fastest nodes. Stage 1 has room for six, but five exist here. Stage 2
// promotes none and lists the unreachable ones, taken from the whole inventory: with entry "US",
// which holds ne and nd, the failed "nb" is still listed. From "countries", "nb" is the fastest at
// 5 but is reached through the locked "DE" alone, so "na" at 30, reached through "JP", is promoted
// instead.
const PlanCase kPlans[] = {
    {"FastestFirstTiesByPosition", "auto", 0, kLatencies, {true, "ok", 0, {"nd", "nb", "nc"}, {}, {"DE"}}},
    {"StageOnePromotesSix", "auto", 1, kLatencies, {true, "ok", 1, {"nd", "nb", "nc", "na", "ne"}, {}, {"DE"}}},
    {"StageTwoAllReachable", "auto", 2, kLatencies, {false, "nothing-to-reorder", 2, {}, {}, {}}},
    {"StageTwoOneUnreachableAnywhere", "US", 2, fresh({{"d.example", 20}, {"b.example", std::nullopt}}),
     {true, "ok", 2, {}, {"nb"}, {"DE"}}},
    {"EntryNotAGroup", "na", 0, kLatencies, {false, "entry-not-a-group", 0, {}, {}, {}}},
    {"EntryLocked", "DE", 0, kLatencies, {false, "entry-locked", 0, {}, {}, {}}},
    {"NoCandidates", "only-direct", 0, kLatencies, {false, "no-candidates", 0, {}, {}, {}}},
    {"NothingReachable", "auto", 0, fresh({{"a.example", std::nullopt}}), {false, "nothing-reachable", 0, {}, {}, {}}},
    {"LockedGroupsAreNotCandidates", "countries", 0, fresh({{"b.example", 5}, {"a.example", 30}}),
     {true, "ok", 0, {"na"}, {}, {"DE"}}},
};

class PlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, Plans) {
    const auto& c = GetParam();
    EXPECT_EQ(qm::planReorder(c.entry, kLocked, c.stage, inventory(), c.fresh), c.expected);
}

// Case names become part of the test names, so within a table they have to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, PlanTest, testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown tag gives an empty list. Ask for groups only, since a plain node such as "na" has no
// "outbounds" to walk.
QStringList membersOf(const Json& config, const char* tag) {
    for (const auto& outbound : config["outbounds"]) {
        if (outbound["tag"] == tag) {
            QStringList members;
            for (const auto& m : outbound["outbounds"]) members << QString::fromStdString(m.get<std::string>());
            return members;
        }
    }
    return {};
}

TEST(ReorderUrltestMembers, PromotesNodesAndCountryGroupsButNeverALockedOne) {
    const auto config = Json::parse(kInventoryConfig);
    const ReorderPlan plan{true, "ok", 0, {"nb", "nd", "na"}, {"nc"}, {"DE"}};
    const auto rewrite = qm::reorderUrltestMembers(config, plan);
    ASSERT_EQ(rewrite.outcome, qm::UrltestRewrite::Outcome::Rewritten);
    // The promoted nodes lead in plan order, the failed "nc" goes last, and "ne", which the plan
    // does not name, stays between them.
    EXPECT_EQ(membersOf(rewrite.config, "auto"), (QStringList{"nb", "nd", "na", "ne", "nc"}));
    // A country group ranks by its best promoted member: US holds "nd" (second) and JP holds "na"
    // (third), so US passes JP. DE holds "nb", the first of all, but is locked and gains nothing
    // from it.
    EXPECT_EQ(membersOf(rewrite.config, "countries"), (QStringList{"US", "JP", "DE", "direct"}));
    EXPECT_EQ(membersOf(rewrite.config, "US"), (QStringList{"ne", "nd"}));  // selectors keep their order
    EXPECT_EQ(rewrite.config["route"], config["route"]);
}

TEST(ReorderUrltestMembers, StageTwoOnlyMovesTheUnreachableLast) {
    const auto rewrite = qm::reorderUrltestMembers(Json::parse(kInventoryConfig), {true, "ok", 2, {}, {"na"}, {}});
    ASSERT_EQ(rewrite.outcome, qm::UrltestRewrite::Outcome::Rewritten);
    EXPECT_EQ(membersOf(rewrite.config, "auto"), (QStringList{"nb", "nc", "nd", "ne", "na"}));
    // JP has the unreachable "na" as its one member and still keeps its place, as this plan
    // promotes nothing.
    EXPECT_EQ(membersOf(rewrite.config, "countries"), (QStringList{"JP", "US", "DE", "direct"}));
}

TEST(ReorderUrltestMembers, PlannedOrderAlreadyInPlaceIsUnchanged) {
    // "ne" is already the last member of "auto", so moving it last gives the same order, reported
    // as Unchanged.
    const auto rewrite = qm::reorderUrltestMembers(Json::parse(kInventoryConfig), {true, "ok", 2, {}, {"ne"}, {}});
    EXPECT_EQ(rewrite.outcome, qm::UrltestRewrite::Outcome::Unchanged);
    // A default-made plan is refused, an outcome the caller can tell apart from an order that
    // needed no change.
    EXPECT_EQ(qm::reorderUrltestMembers(Json::parse(kInventoryConfig), {}).outcome, qm::UrltestRewrite::Outcome::Refused);
}

struct AcceptCase {
    const char* name;
    const char* after;
    // Expected answer of the comparison that ignores "outbounds"; the next field is that of the
    // comparison that looks at "outbounds" alone.
    bool outside;
    bool outbounds;
};

// Rows other than the first make one forbidden change, and exactly one of the two answers turns
// false, so neither comparison covers for the other. Order is free within a urltest, but its set
// of members is not: "z" in place of "y" is rejected. The order of the outbounds themselves counts
// as well.
const AcceptCase kAccept[] = {
    {"UrltestOrderOnly", R"({"a": 1, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["y", "x"]}, {"type": "selector", "tag": "s", "outbounds": ["x", "y"]}]})", true, true},
    {"ChangedTopLevelValue", R"({"a": 2, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["x", "y"]}, {"type": "selector", "tag": "s", "outbounds": ["x", "y"]}]})", false, true},
    {"AddedTopLevelKey", R"({"a": 1, "b": 0, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["x", "y"]}, {"type": "selector", "tag": "s", "outbounds": ["x", "y"]}]})", false, true},
    {"SelectorOrderChanged", R"({"a": 1, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["x", "y"]}, {"type": "selector", "tag": "s", "outbounds": ["y", "x"]}]})", true, false},
    {"UrltestMemberSwapped", R"({"a": 1, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["x", "z"]}, {"type": "selector", "tag": "s", "outbounds": ["x", "y"]}]})", true, false},
    {"OutboundsReordered", R"({"a": 1, "outbounds": [{"type": "selector", "tag": "s", "outbounds": ["x", "y"]}, {"type": "urltest", "tag": "u", "outbounds": ["x", "y"]}]})", true, false},
    {"KeyAddedToAnOutbound", R"({"a": 1, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["x", "y"], "default": "x"}, {"type": "selector", "tag": "s", "outbounds": ["x", "y"]}]})", true, false},
};

class AcceptTest : public testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptTest, AcceptsOnlyUrltestPermutations) {
    // The urltest and the selector have the same members in the same order, so just their type
    // decides whether a swap of x and y is accepted.
    const auto before = Json::parse(R"({"a": 1, "outbounds": [{"type": "urltest", "tag": "u", "outbounds": ["x", "y"]}, {"type": "selector", "tag": "s", "outbounds": ["x", "y"]}]})");
    const auto after = Json::parse(GetParam().after);
    EXPECT_EQ(qm::sameOutsideOutbounds(before, after), GetParam().outside);
    EXPECT_EQ(qm::sameOutboundsExceptUrltestOrder(before, after), GetParam().outbounds);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptTest, testing::ValuesIn(kAccept),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectOutcome, OneLine) {
    EXPECT_EQ((qm::ConnectOutcome{true, "ok", 1, 3, 2, 9}.text()),
              "reordered=true reason=ok stage=1 promoted=3 failed-last=2 nodes=9");
    // Lower case passes; a third letter or a digit does not.
    EXPECT_TRUE(qm::isCountryCode("us"));
    EXPECT_FALSE(qm::isCountryCode("USA"));
    EXPECT_FALSE(qm::isCountryCode("U1"));
}

}  // namespace
