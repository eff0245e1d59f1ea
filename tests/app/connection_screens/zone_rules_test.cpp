/*
 * Checks the rules that turn server probes into a country row: how single results add up, what
 * badge a given progress shows, and how servers fall into countries. Results go one by one into a
 * CountryProbeProgress, and latencyBadgeLook derives the icon, colour and text from such a value.
 * Grouping and sorting are checked apart from probing, on small JSON lists built here. No test
 * needs a widget or a network, since values are compared with values.
 */
#include "app/connection/screens/country_probe_progress.h"
#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/zone_groups.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CountryProbeProgress, CountsEveryResultAndKeepsTheLowestLatency) {
    CountryProbeProgress progress{.total = 4};
    recordServerResult(progress, std::nullopt);
    // A failed probe still counts as a result, so the second field goes to 1 while the latency
    // stays unset.
    EXPECT_EQ(progress, (CountryProbeProgress{4, 1, std::nullopt}));
    recordServerResult(progress, 120);
    recordServerResult(progress, 300);
    recordServerResult(progress, 85);
    // 300 does not replace 120, but 85 does. The earlier failure neither resets the minimum nor
    // counts as zero.
    EXPECT_EQ(progress, (CountryProbeProgress{4, 4, 85}));
}

// One row of the badge table. A progress of nullopt means there is no probe state at all, unlike a
// progress whose latency is still empty. The name becomes part of the test name, so it must be
// unique and free of spaces.
struct BadgeCase {
    const char* name;
    std::optional<CountryProbeProgress> progress;
    LatencyBadgeLook expected;
};

// These must stay above kBadges, which copies them while the statics of this source are
// initialised in order.
const QColor kRed(0xF44336), kGreen(0x4CAF50);

// The three numbers are total, results so far and lowest latency. With no latency, 2 of 3 results
// still spin and 3 of 3 are crossed out. A latency is shown at once, even at 1 of 3. The limit of
// 2000 belongs to green.
const BadgeCase kBadges[] = {
    {"NoProgressSpins", std::nullopt, {.spinner = true}},
    {"NothingMeasuredYetSpins", CountryProbeProgress{3, 2, std::nullopt}, {.spinner = true}},
    {"AllFailedIsCrossedOut", CountryProbeProgress{3, 3, std::nullopt}, {.icon = ui::Icon::material(u"signal_cellular_off"), .color = kRed}},
    {"RegressionShowsTheMeasured85NotTenthOfIt", CountryProbeProgress{3, 1, 85},
     {.icon = ui::Icon::material(u"signal_cellular_alt"), .color = kGreen, .text = QStringLiteral("85 ms")}},
    {"Exactly2000IsGreen", CountryProbeProgress{1, 1, 2000},
     {.icon = ui::Icon::material(u"signal_cellular_alt"), .color = kGreen, .text = QStringLiteral("2000 ms")}},
    {"Above2000IsRed", CountryProbeProgress{1, 1, 2001},
     {.icon = ui::Icon::material(u"signal_cellular_alt_1_bar"), .color = kRed, .text = QStringLiteral("2001 ms")}},
};

class LatencyBadgeLooks : public testing::TestWithParam<BadgeCase> {};

TEST_P(LatencyBadgeLooks, ShowTheBestLatencyOnceKnown) {
    const BadgeCase& c = GetParam();
    EXPECT_EQ(latencyBadgeLook(c.progress), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LatencyBadgeLooks, testing::ValuesIn(kBadges),
                         [](const auto& info) { return std::string(info.param.name); });

// A null country leaves the key out, while an empty string keeps the key with an empty value, so
// both kinds of missing country can be tested.
Json server(const char* country, const char* zone) {
    Json entry = {{"zone", zone}};
    if (country) entry["country"] = country;
    return entry;
}

// Flattens groups to texts such as "Japan=2", so one comparison covers order, country and count.
QStringList countriesOf(const std::vector<CountryGroup>& groups) {
    QStringList countries;
    for (const auto& group : groups) countries << group.country + u'=' + QString::number(group.serverCount);
    return countries;
}

// "Japan" and "JP" stay two groups because the text is not normalised. Of the eight entries four
// are dropped: no country, an empty one, a number as country, and an entry that is no object.
TEST(ZoneGroups, GroupByTheRawTextInOrderMetAndLeaveOutServersWithoutCountry) {
    const Json servers = Json::array({server("Japan", "jp1"), server("DE", "de1"), server(nullptr, "x1"), server("JP", "jp2"),
                                      server("Japan", "jp3"), server("", "x2"), {{"country", 7}}, "not a server"});
    const auto groups = groupServersByCountry(servers);
    EXPECT_EQ(countriesOf(groups), (QStringList{"Japan=2", "DE=1", "JP=1"}));
    // Input that is not an array gives no groups.
    EXPECT_TRUE(groupServersByCountry(Json::object()).empty());
}

// "Japan" and "JP" have the same display name, so their result order depends on the sort being
// stable.
TEST(ZoneGroups, SortByDisplayNameOfTheLanguage) {
    const Json servers = Json::array({server("US", "us1"), server("DE", "de1"), server("Japan", "jp1"), server("JP", "jp2")});
    EXPECT_EQ(countriesOf(sortByDisplayName(groupServersByCountry(servers), QStringLiteral("en"))),
              (QStringList{"DE=1", "Japan=1", "JP=1", "US=1"}))
        << "Germany, Japan, Japan, United States; equal names keep their order";
    EXPECT_EQ(countriesOf(sortByDisplayName(groupServersByCountry(servers), QStringLiteral("de"))).first(),
              QStringLiteral("DE=1"));
}

}  // namespace
}  // namespace qm
