/*
 * Checks how the referral team's figures are read from the service's loosely shaped JSON and
 * turned into text. Ranking, period earnings and commission records are fed missing, null,
 * mistyped and oversized values, which must give defaults instead of failing. Labels and dates are
 * compared with the English catalogue.
 */
#include "app/community/referral_team.h"
#include "app/community/referral_team_texts.h"
#include "tests/app/community/catalogue_fixture.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::englishTexts;

// The count follows from the commission by whole division, so 550 gives 5. The distance is only
// what the member says of itself.
Json member(qint64 commission, qint64 distanceClaimed = 1) {
    return {{"commission", commission}, {"count", commission / 100}, {"distance", distanceClaimed}};
}

TEST(ReferralTeamTest, RanksTheTopTenAcrossLevelsByCommission) {
    Json level1 = Json::array();
    Json level2 = Json::array();
    // Level 1 earns 0, 100 up to 500 and level 2 earns 50, 150 up to 550, so the two interleave
    // when ranked: 550, 500, 450 and so on. Ten of the twelve fit, which ends the list at 100 and
    // drops 50 and 0.
    for (int i = 0; i < 6; ++i) level1.push_back(member(100 * i));
    for (int i = 0; i < 6; ++i) level2.push_back(member(100 * i + 50, 1));
    const auto rows = topTeamMembers({{"downline", Json::array({level1, level2})}});
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].commissionCents, 550);
    EXPECT_EQ(rows[0].distance, 2) << "the level decides the distance, not the map's claim";
    EXPECT_EQ(rows[1].commissionCents, 500);
    EXPECT_EQ(rows[1].distance, 1);
    EXPECT_EQ(rows[9].commissionCents, 100);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].commissionCents, rows[i].commissionCents);
}

TEST(ReferralTeamTest, ToleratesMissingAndNullLevels) {
    EXPECT_TRUE(topTeamMembers(Json::object()).empty());
    // The null level and the text give no rows, but the null still takes up its place: the empty
    // member in the second slot is at distance 2.
    const auto rows = topTeamMembers({{"downline", Json::array({nullptr, Json::array({Json::object()}), "x"})}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].distance, 2);
    EXPECT_EQ(rows[0].count, 0);
    EXPECT_EQ(rows[0].commissionCents, 0);
    EXPECT_EQ(topTeamMembers({{"downline", Json::array({nullptr, nullptr, nullptr, nullptr, nullptr, Json::array({member(1)})})}})[0].distance, 6);
}

TEST(ReferralTeamTest, EarningsFollowThePeriod) {
    const Json stats{{"total_earned", 9000}, {"this_month", 1200}};
    EXPECT_EQ(earningsAmount(stats, QStringLiteral("month")), 1200);
    EXPECT_EQ(earningsAmount(stats, QStringLiteral("year")), 9000);
    EXPECT_EQ(earningsAmount(Json::object(), QStringLiteral("month")), 0);
    // A figure no whole number holds reads as none rather than overflowing.
    EXPECT_EQ(earningsAmount(Json{{"this_month", 1e300}}, QStringLiteral("month")), 0);
    // The largest unsigned 64-bit number is whole but does not fit a signed one, so it reads as
    // none too.
    EXPECT_EQ(earningsAmount(Json{{"total_earned", 18446744073709551615u}}, QStringLiteral("year")), 0);
    const auto& texts = englishTexts();
    EXPECT_EQ(periodLabel(texts, QStringLiteral("month")), QStringLiteral("Month"));
    EXPECT_EQ(periodLabel(texts, QStringLiteral("year")), QStringLiteral("Year"));
    EXPECT_EQ(periodLabel(texts, QStringLiteral("week")), QStringLiteral("Week"));
    // A period without a label is shown as it was given.
    EXPECT_EQ(periodLabel(texts, QStringLiteral("decade")), QStringLiteral("decade"));
}

TEST(ReferralTeamTest, RecordsKeepTheFirstTenWithDefaults) {
    Json history = Json::array();
    for (int i = 0; i < 25; ++i) history.push_back({{"amount", i}, {"distance", 2}});
    // An empty record shows the defaults: distance 1 and no amount. The others carry their index
    // as amount, so 9 in the last place proves that the order was kept and nothing was sorted.
    history[0] = Json::object();
    const auto records = firstCommissionRecords(history);
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0].distance, 1);
    EXPECT_EQ(records[0].amountCents, 0);
    EXPECT_EQ(records[9].amountCents, 9);
    const auto& texts = englishTexts();
    EXPECT_EQ(distanceLabel(texts, 1), QStringLiteral("D1"));
    EXPECT_EQ(distanceLabel(texts, 7), QStringLiteral("D7"));
}

// A reversed commission once read "+-A$1.50".
TEST(ReferralTeamTest, CommissionAmountsKeepTheirSign) {
    EXPECT_EQ(commissionAmountText(150), QStringLiteral("+A$1.50"));
    // Zero takes the plus sign.
    EXPECT_EQ(commissionAmountText(0), QStringLiteral("+A$0.00"));
    EXPECT_EQ(commissionAmountText(-150), QStringLiteral("-A$1.50"));
}

struct DateCase {
    const char* name;
    const char* time;
    const char* text;
};

class RecordDateTest : public testing::TestWithParam<DateCase> {};

// Two in the morning on 6 March at +08:00 is 18:00 on 5 March in UTC, so the day moves back. A
// time without a zone keeps its written day, whatever zone the machine is in. Unreadable and empty
// times give an empty text.
TEST_P(RecordDateTest, ReadsTheDateInUtc) {
    const auto& c = GetParam();
    EXPECT_EQ(recordDateText(englishTexts(), QString::fromLatin1(c.time)), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Dates, RecordDateTest,
                         testing::Values(DateCase{"zulu", "2025-03-05T10:00:00Z", "5 Mar 2025"},
                                         DateCase{"offsetMovesToUtc", "2025-03-06T02:00:00+08:00", "5 Mar 2025"},
                                         DateCase{"noZoneAsWritten", "2025-12-31T23:30:00", "31 Dec 2025"},
                                         DateCase{"fraction", "2024-01-09T00:00:00.123456Z", "9 Jan 2024"},
                                         DateCase{"unreadable", "yesterday", ""},
                                         DateCase{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
