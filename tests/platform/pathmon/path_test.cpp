/*
 * Feeds hand-built network snapshots to pathFrom and compares the resulting path with the expected
 * status, interface order and cost flag. No real network is read, so the ordering rules can be
 * checked exactly.
 */
#include "platform/pathmon/path.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::pathmon;

// The snapshot holds the links first, then the default routes as pairs of link index and metric.
struct Case {
    const char* name;
    NetSnapshot snapshot;
    PathStatus status;
    std::vector<std::string> interfaces;
    bool expensive;
};

const Link kLo{1, "lo", true, true};
const Link kEth{2, "eth0", true, false};
const Link kWlan{3, "wlan0", true, false};
const Link kWwan{4, "wwan0", true, false};
const Link kDown{5, "eth1", false, false};

// In BestOfBothFamiliesCounts eth0 has metrics 600 and 50, and the 50 beats the 100 of wlan0. With
// the single route of wwan0 at 700, that link still precedes eth0 and wlan0, which have no route
// and follow by index, 2 before 3, whatever their order in the snapshot.
const Case kCases[] = {
    {"Nothing", {}, PathStatus::Unsatisfied, {}, false},
    {"LoopbackOnly", {{kLo}, {{1, 0}}}, PathStatus::Unsatisfied, {}, false},
    {"UpWithoutDefaultRoute", {{kLo, kEth}, {}}, PathStatus::Unsatisfied, {"eth0"}, false},
    {"LowestMetricFirst", {{kEth, kWlan}, {{2, 600}, {3, 100}}}, PathStatus::Satisfied, {"wlan0", "eth0"}, false},
    {"BestOfBothFamiliesCounts", {{kEth, kWlan}, {{2, 600}, {3, 100}, {2, 50}}}, PathStatus::Satisfied, {"eth0", "wlan0"}, false},
    {"RoutedBeforeUnroutedThenIndex", {{kWlan, kWwan, kEth}, {{4, 700}}}, PathStatus::Satisfied, {"wwan0", "eth0", "wlan0"}, true},
    {"DownLinkLeftOutWithItsRoute", {{kDown, kWlan}, {{5, 0}}}, PathStatus::Unsatisfied, {"wlan0"}, false},
    {"ModemBehindWifiIsNotExpensive", {{kWlan, kWwan}, {{3, 10}, {4, 20}}}, PathStatus::Satisfied, {"wlan0", "wwan0"}, false},
};

class PathFromTest : public testing::TestWithParam<Case> {};

TEST_P(PathFromTest, OrdersByDefaultRouteMetric) {
    const auto& c = GetParam();
    const Path path = pathFrom(c.snapshot);
    std::vector<std::string> names;
    for (const auto& interface : path.availableInterfaces) names.push_back(interface.name);
    EXPECT_EQ(path.status, c.status);
    EXPECT_EQ(names, c.interfaces);
    EXPECT_EQ(path.isExpensive, c.expensive);
    EXPECT_FALSE(path.isConstrained);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, PathFromTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathFromTest, KeepsIndexes) {
    const Path path = pathFrom({{kWlan}, {{3, 0}}});
    ASSERT_EQ(path.availableInterfaces.size(), 1u);
    EXPECT_EQ(path.availableInterfaces[0], (NetworkInterface{"wlan0", 3}));
}

}  // namespace
