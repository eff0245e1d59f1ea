/*
 * Checks how a user's level, the reward rules and the team's figures become the tier view: one row
 * for each paying distance, and a card for the next tier with its progress. The tier builders at
 * the top write rules as the service sends them, and buildTierContent turns them into rows and the
 * card. Table-driven cases cover the limits of level and tier count and the forms a threshold can
 * take. The last tests cover styles, names, icons and colours, above all for values outside the
 * known range.
 */
#include "app/community/referral_tiers.h"
#include "tests/app/community/catalogue_fixture.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::englishTexts;

// A null argument leaves its key out altogether, so the tests meet a tier without the key and not
// one holding null.
Json tier(const char* name, Json direct, Json indirect, Json threshold = Json()) {
    Json t{{"name", name}, {"direct_commission", direct}};
    if (!indirect.is_null()) t["indirect_commission"] = indirect;
    if (!threshold.is_null()) t["threshold"] = threshold;
    return t;
}

// At most eight tiers, the number of names. Each has one direct and seven indirect rates, eight
// paying distances in all, so with levels up to 7 it is the level that limits the rows.
Json tiers(int count) {
    static const char* names[] = {"Bronze", "Silver", "Gold", "Platinum", "Diamond", "Sixth", "Seventh", "Eighth"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back(tier(names[i], 20, Json::array({10, 5, 2.5, 1, 1, 1, 1}), Json{{"member", 10 * (i + 1)}, {"commission", 1000 * (i + 1)}}));
    }
    return list;
}

struct TierCase {
    const char* name;
    qint64 level;
    int tierCount;
    std::size_t rows;
    std::optional<int> nextStyle;  // none: no next-tier card
    // Compared only when a next-tier card is there.
    const char* nextName;
};

// The level is also the index of the next tier: level 2 of three points at index 2, Gold, and
// level 3 of three points past the end, so there is no card. Level 7 of eight expects the sixth
// name with style 4. Level 0 has rules but neither rows nor a card.
const TierCase kTierCases[] = {
    {"levelOneSeesOnlyDirect", 1, 3, 1, std::nullopt, ""},
    {"levelTwoSeesTwoAndGold", 2, 3, 2, 2, "Gold"},
    {"levelAtTierCountHasNoNext", 3, 3, 3, std::nullopt, ""},
    {"levelSevenOfEight", 7, 8, 7, 4, "Sixth"},
    {"levelZeroIsBronzeWithNothing", 0, 3, 0, std::nullopt, ""},
};

class TierContentTest : public testing::TestWithParam<TierCase> {};

TEST_P(TierContentTest, KeepsOneRowPerPayingDistance) {
    const auto& c = GetParam();
    TierInputs inputs;
    inputs.level = c.level;
    inputs.rewards = tiers(c.tierCount);
    const TierContent content = buildTierContent(inputs);
    ASSERT_FALSE(content.rulesMissing);
    ASSERT_EQ(content.rows.size(), c.rows);
    // Distances count from 1 without gaps.
    for (std::size_t j = 0; j < content.rows.size(); ++j) EXPECT_EQ(content.rows[j].distance, qint64(j) + 1);
    EXPECT_EQ(content.next.has_value(), c.nextStyle.has_value());
    if (content.next) {
        EXPECT_EQ(content.next->styleIndex, *c.nextStyle);
        EXPECT_EQ(content.next->name, QString::fromLatin1(c.nextName));
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, TierContentTest, testing::ValuesIn(kTierCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReferralTiersTest, RatesAreDirectThenIndirectAndStatsFillTheRows) {
    TierInputs inputs;
    inputs.level = 3;
    inputs.rewards = Json::array({tier("Bronze", 20, Json::array({10.0, 2.5}))});
    // These maps count levels from 0 while by_distance uses the distance as text from "1", so key
    // 0 here and key "1" there fill the same first row. The key "x" and the null amount must do no
    // harm; the third row then shows 0.
    inputs.countsByLevel = {{0, 4}, {1, 2}};
    inputs.thisMonthByLevel = {{0, 1}};
    inputs.commissionStats = {{"by_distance", {{"1", 1250}, {"2", 300}, {"x", 9}, {"3", nullptr}}}};
    const TierContent content = buildTierContent(inputs);
    ASSERT_EQ(content.rows.size(), 3u) << "level 3 over the last tier's three rates";
    // A rate keeps the form it had in the rules: the whole number 20 has no decimals, while 10.0
    // keeps its zero.
    EXPECT_EQ(rateText(content.rows[0].rate), QStringLiteral("20"));
    EXPECT_EQ(rateText(content.rows[1].rate), QStringLiteral("10.0"));
    EXPECT_EQ(rateText(content.rows[2].rate), QStringLiteral("2.5"));
    EXPECT_EQ(content.rows[0].members, 4);
    EXPECT_EQ(content.rows[0].newThisMonth, 1);
    EXPECT_EQ(content.rows[1].members, 2);
    EXPECT_EQ(content.rows[2].members, 0);
    EXPECT_EQ(content.rows[0].commissionCents, 1250);
    EXPECT_EQ(content.rows[1].commissionCents, 300);
    EXPECT_EQ(content.rows[2].commissionCents, 0);
}

// The rows are the smaller of the level and the number of rates: level 4 with the direct rate
// alone gives one.
TEST(ReferralTiersTest, TierWithoutIndirectRatesPaysOneDistance) {
    TierInputs inputs;
    inputs.level = 4;
    inputs.rewards = Json::array({tier("Bronze", 20, Json())});
    EXPECT_EQ(buildTierContent(inputs).rows.size(), 1u);
}

// Missing rules are told apart from rules that pay nothing, as at level 0, where rulesMissing
// stays false.
TEST(ReferralTiersTest, NoRulesLeavesTheEmptyText) {
    TierInputs inputs;
    EXPECT_TRUE(buildTierContent(inputs).rulesMissing);
}

TEST(ReferralTiersTest, NextTierProgressCountsMembersOrCommission) {
    TierInputs inputs;
    inputs.level = 2;
    inputs.rewards = Json::array({tier("Bronze", 20, Json()), tier("Silver", 20, Json()), tier("Gold", 20, Json())});
    // Members are summed over the levels, 30 + 20 = 50, which just meets the default threshold.
    // The commission of 70000 against 50000 would be 1.4 and is held at 1.
    inputs.countsByLevel = {{0, 30}, {1, 20}};
    inputs.commissionStats = {{"total_earned", 70000}};
    auto next = buildTierContent(inputs).next;
    ASSERT_TRUE(next);
    EXPECT_EQ(next->threshold.members, 50) << "no threshold: 50 members";
    EXPECT_EQ(next->threshold.commissionCents, 50000);
    EXPECT_EQ(next->totalMembers, 50);
    EXPECT_TRUE(next->membersReached()) << "exactly at the threshold counts as reached";
    EXPECT_TRUE(next->commissionReached());
    EXPECT_EQ(next->memberFraction(), 1.0);
    EXPECT_EQ(next->commissionFraction(), 1.0) << "never beyond full";

    // Five of 50 members is a tenth, and stats without a total count as no commission.
    inputs.countsByLevel = {{0, 5}};
    inputs.commissionStats = Json::object();
    next = buildTierContent(inputs).next;
    EXPECT_FALSE(next->membersReached());
    EXPECT_DOUBLE_EQ(next->memberFraction(), 0.1);
    EXPECT_EQ(next->commissionFraction(), 0.0);
}

struct ThresholdCase {
    const char* name;
    Json threshold;
    qint64 members;
    // Not a whole number, so that a threshold such as 1234.5 can be checked unrounded.
    double commission;
};

class ThresholdTest : public testing::TestWithParam<ThresholdCase> {};

// A bare number sets the members and leaves the commission at its default of 50000. The text "9"
// is not read as a number, so both defaults hold.
TEST_P(ThresholdTest, ReadsTheThreshold) {
    const auto& c = GetParam();
    Json t{{"name", "Gold"}};
    if (!c.threshold.is_null()) t["threshold"] = c.threshold;
    const TierThreshold read = readTierThreshold(t);
    EXPECT_EQ(read.members, c.members);
    EXPECT_EQ(read.commissionCents, c.commission);
}

INSTANTIATE_TEST_SUITE_P(Tiers, ThresholdTest,
                         testing::Values(ThresholdCase{"absent", Json(), 50, 50000},
                                         ThresholdCase{"integerIsMembers", Json(12), 12, 50000},
                                         ThresholdCase{"map", Json{{"member", 7}, {"commission", 1234.5}}, 7, 1234.5},
                                         ThresholdCase{"emptyMap", Json::object(), 50, 50000},
                                         ThresholdCase{"text", Json("9"), 50, 50000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tier's style is its level less one, held between 0 and 4: level 3 gives 2, level 6 gives 4 and
// level -3 gives 0. The next tier's style is the level itself under the same upper limit, so 5
// gives 4.
TEST(ReferralTiersTest, StylesClampTheLevel) {
    EXPECT_EQ(tierStyleIndex(0), 0);
    EXPECT_EQ(tierStyleIndex(-3), 0);
    EXPECT_EQ(tierStyleIndex(3), 2);
    EXPECT_EQ(tierStyleIndex(6), 4);
    EXPECT_EQ(nextTierStyleIndex(5), 4);
    EXPECT_EQ(nextTierStyleIndex(2), 2);
}

TEST(ReferralTiersTest, NamesAndIcons) {
    const auto& texts = englishTexts();
    EXPECT_EQ(tierDisplayName(texts, QStringLiteral("Gold")), QStringLiteral("Gold"));
    // Names match by exact spelling; one that isn't known is shown as it came.
    EXPECT_EQ(tierDisplayName(texts, QStringLiteral("gold")), QStringLiteral("gold"));
    EXPECT_EQ(tierIconFor(QString()), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF5A2));
    EXPECT_EQ(tierIconFor(QStringLiteral("stars")), ui::Icon::material(u"stars"));
    EXPECT_EQ(distanceName(texts, 1), QStringLiteral("Direct Referral"));
    EXPECT_EQ(distanceName(texts, 5), QStringLiteral("Quinary Referral"));
    // Distances have names of their own up to 5. Beyond that the direct name gets the distance
    // added, and the icon stays that of distance 5.
    EXPECT_EQ(distanceName(texts, 6), QStringLiteral("Direct Referral L6"));
    EXPECT_EQ(distanceColor(2), QColor(0xff13795b));
    EXPECT_EQ(distanceColor(7), QColor(0xff9e9e9e));
    EXPECT_EQ(distanceIcon(7), distanceIcon(5));
}

}  // namespace
}  // namespace qm
