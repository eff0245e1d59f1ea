/*
 * Checks how the service's plan list turns into what the shop shows. buildPlanCards sorts the
 * plans and gives each a list price, badge and colour; the text functions then write prices,
 * durations and badges from such values, and shopProductFor lays store ids and table prices over a
 * finished card. Prices are in cents throughout. The functions are called on literal JSON, but two
 * tests touch state beyond their own: one swaps the global price prefix and must put it back, the
 * other captures the log.
 */
#include "app/commerce/plan_cards.h"
#include "app/commerce/plan_texts.h"
#include "app/commerce/product_helper.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/currency_display.h"
#include "common/log.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace nlohmann::literals;

// Price and period are taken as Json so that a caller's whole or floating number keeps its kind.
// Entries in extra are written last and replace a base field of the same key.
Json plan(const char* id, Json price, Json period, Json extra = Json::object()) {
    Json p = {{"id", id}, {"name", id}, {"price", price}, {"period", period}};
    for (auto& [key, value] : extra.items()) p[key] = value;
    return p;
}

TEST(BuildPlanCards, SortsByPriceThenPeriodAndMarksTheCheapestAndTheDearest) {
    // Month stands before week at the same price, so only the second sort key, the period, can
    // swap them.
    const Json plans = Json::array({plan("free", 0, 1), plan("month", 500, 30), plan("week", 500, 7)});
    const Json before = plans;
    const Json cards = buildPlanCards(plans);
    EXPECT_EQ(plans, before) << "the input list must stay as it was";

    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]["id"], "free");
    EXPECT_EQ(cards[0]["color"], 0xFF2196F3u) << "the first plan is the cheapest, even at 0";
    EXPECT_EQ(cards[1]["id"], "week");
    // By position alone this card would lie at x = 1.5 and get a blend of green and orange. Being
    // the dearest gives it the end colour of the scale instead.
    EXPECT_EQ(cards[1]["color"], 0xFFF44336u);
    EXPECT_EQ(cards[1]["badge"], "Most Popular") << "the first of the highest price is the dearest";
    EXPECT_EQ(cards[2]["id"], "month");
    EXPECT_EQ(cards[2]["color"], 0xFFF44336u) << "neither: x = 3 is the last colour of the scale";
    EXPECT_EQ(cards[2]["badge"], "Best Value") << "50 % below 10.00 a month";
}

// Price and period pass through with the number kind the service sent, while the derived list
// price is floating even for whole cents.
TEST(BuildPlanCards, KeepsTheServicesNumberKindsAndCopiesTheLimits) {
    const Json cards = buildPlanCards(Json::array(
        {{{"id", 7}, {"name", "Monthly"}, {"price", 999}, {"period", 30.0}, {"apple_sku", ""}, {"limit", 2}, {"count", nullptr}}}));
    ASSERT_EQ(cards.size(), 1u);
    const Json& card = cards[0];
    EXPECT_EQ(card["id"], "7") << "a numeric id is read as its text";
    EXPECT_TRUE(card["price"].is_number_integer());
    EXPECT_TRUE(card["period"].is_number_float());
    EXPECT_TRUE(card["originalPrice"].is_number_float());
    EXPECT_FALSE(card.contains("apple_sku")) << "an empty store id is left out";
    EXPECT_EQ(card["color"], 0xFF2196F3u) << "a single plan is the cheapest";
    EXPECT_EQ(card["badge"], "Most Popular") << "and the dearest";
    EXPECT_EQ(card["limit"], 2);
    // count was sent as null and purchase_count not at all, yet both keys are on the card as null,
    // so a reader can rely on their being there.
    EXPECT_TRUE(card["count"].is_null());
    EXPECT_TRUE(card["purchase_count"].is_null());
    EXPECT_EQ(card["features"].size(), 6u);
    // The keys are compared in sequence. Json keeps insertion order, so this also pins the order
    // in which the card's fields are written; apple_sku is absent because it was empty.
    std::vector<std::string> keys;
    for (const auto& [key, value] : card.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "period", "price", "originalPrice", "badge", "color", "features",
                                              "limit", "count", "purchase_count"}));
    EXPECT_TRUE(buildPlanCards(Json::array()).empty());
    EXPECT_TRUE(buildPlanCards(Json()).empty());
}

// One plan with the list price and badge it should lead to. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct CardCase {
    const char* name;
    Json price;
    Json period;
    Json originalPrice;  // null: not sent
    double expectedOriginal;
    // Null means the card carries the badge key with a null value, not that the key is missing.
    Json expectedBadge;
};

// Without its own list price a plan is measured against 1000 cents a month, with months = period /
// 30 rounded and held between 1 and 1000. So 45 days is 1.5, rounded to 2 months and 2000 cents;
// 730 days is 24 months and 24000, which makes 20000 a saving of about 17 %, too little for a
// badge. A saving of 20 % earns "Great Deal" and 30 % "Best Value". A list price of 1200 against
// 900 saves 25 %.
const CardCase kCardCases[] = {
    {"ThirtyPercentIsBestValue", 700, 30, nullptr, 1000.0, "Best Value"},
    {"TwentyPercentIsGreatDeal", 800, 30, nullptr, 1000.0, "Great Deal"},
    {"NineteenPercentHasNoBadge", 810, 30, nullptr, 1000.0, nullptr},
    {"TwoYearsAreTwentyFourMonths", 20000, 730, nullptr, 24000.0, nullptr},
    {"NoPeriodIsOneMonth", 1000, 0, nullptr, 1000.0, nullptr},
    {"NegativePeriodIsOneMonth", 1000, -40, nullptr, 1000.0, nullptr},
    {"MonthsStopAtAThousand", 1000, 400000, nullptr, 1000000.0, "Best Value"},
    {"FortyFiveDaysRoundToTwoMonths", 1000, 45, nullptr, 2000.0, "Best Value"},
    {"OwnListPriceWins", 900, 30, 1200, 1200.0, "Great Deal"},
    {"ListPriceOfZeroFallsBack", 900, 30, 0, 1000.0, nullptr},
};

class PlanCardDataTest : public testing::TestWithParam<CardCase> {};

TEST_P(PlanCardDataTest, DerivesListPriceAndBadge) {
    const CardCase& c = GetParam();
    Json p = plan("p", c.price, c.period);
    // A null row leaves the key out altogether, so the rows test an absent list price.
    if (!c.originalPrice.is_null()) p["original_price"] = c.originalPrice;
    // Second of three plans and flagged neither cheapest nor dearest, so "Most Popular" cannot
    // hide the badge that comes from the saving.
    const Json card = planCardData(QStringLiteral("p"), 1, false, false, c.period, c.price, p, 3);
    EXPECT_DOUBLE_EQ(card["originalPrice"].get<double>(), c.expectedOriginal);
    // Reading a key from a const Json requires that it exists, so this line relies on planCardData
    // writing the badge even when there is none.
    EXPECT_EQ(card["badge"], c.expectedBadge);
}

// The row's name replaces the default index, so a failure names the case rather than its number.
INSTANTIATE_TEST_SUITE_P(Rows, PlanCardDataTest, testing::ValuesIn(kCardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The position is x = index / (count - 1) * 3 on a scale of four colours, blue, green, orange and
// red, at x = 0 to 3. Each channel is blended between the two neighbours and rounded.
TEST(PlanColor, BlendsAlongTheScaleRoundingHalvesUp) {
    struct Row {
        int index, count;
        bool cheapest, dearest;
        quint32 expected;
    };
    // A single plan would make count - 1 zero, and it gets the first colour. For index 1 of 5, x =
    // 0.75: red goes from 33 to 102, and three quarters of the way is 84.75, rounded to 85 or
    // 0x55.
    const Row rows[] = {
        {0, 4, true, false, 0xFF2196F3},  {3, 4, false, true, 0xFFF44336}, {0, 1, false, false, 0xFF2196F3},
        {1, 4, false, false, 0xFF66BB6A},  // x = 1 exactly
        {2, 5, false, false, 0xFFB3B95C},  // x = 1.5: halfway between green and orange, 178.5 and 91.5 round up
        {1, 5, false, false, 0xFF55B28C},  // x = 0.75
        {2, 4, false, false, 0xFFFFB74D},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(planColor(r.index, r.count, r.cheapest, r.dearest), r.expected) << r.index << " of " << r.count;
    }
}

TEST(PriceTexts, WriteCentsWithTwoDecimalsAfterThePrefixAndTheMinusBeforeIt) {
    EXPECT_EQ(formatPriceAud(1250), QStringLiteral("A$12.50"));
    EXPECT_EQ(formatPriceAud(0), QStringLiteral("A$0.00"));
    EXPECT_EQ(formatPriceAud(123456), QStringLiteral("A$1234.56"));
    // 12.5 cents is 0.125, and the half is rounded up to 0.13 rather than cut to 0.12.
    EXPECT_EQ(formatPriceAud(12.5), QStringLiteral("A$0.13"));
    EXPECT_EQ(formatPriceUsd(999), QStringLiteral("US$9.99"));
    EXPECT_EQ(formatPriceAud(-62501), QStringLiteral("-A$625.01"));
    EXPECT_EQ(formatPriceAud(-1), QStringLiteral("-A$0.01"));
    EXPECT_EQ(formatPriceAud(-0.4), QStringLiteral("A$0.00")) << "no minus on an amount that shows as zero";
    EXPECT_EQ(formatPriceUsd(-999), QStringLiteral("-US$9.99"));

    // The prefix is a global that formatPriceAud reads at each call, so it must be restored for
    // later tests. The checks in between are EXPECT, which carry on after a failure; an ASSERT
    // would return early and leave the changed prefix behind.
    const QString saved = audPricePrefix;
    audPricePrefix = currencyPrefix(QStringLiteral("澳元"), QStringLiteral("A$"), QStringLiteral("AUD"));
    // This prefix is set off from the digits by a space, which "A$" is not. The minus still goes
    // in front of the whole.
    EXPECT_EQ(formatPriceAud(1250), QStringLiteral("澳元 12.50"));
    EXPECT_EQ(formatPriceAud(-1250), QStringLiteral("-澳元 12.50"));
    audPricePrefix = saved;
}

TEST(PriceTexts, FallBackFromDisplayToPriceToZero) {
    struct Row {
        Json card;
        const char* display;
        const char* original;
        bool discounted;
    };
    // The shown price is displayPrice, else price, else zero, and the struck-out price falls back
    // to the price when there is no originalPrice. An original equal to the price is no discount,
    // while one beside a missing price is, as 500 is above 0.
    const Row rows[] = {
        {{{"displayPrice", 1299}, {"price", 999}, {"originalPrice", 1500.0}}, "A$12.99", "A$15.00", true},
        {{{"price", 999}}, "A$9.99", "A$9.99", false},
        {Json::object(), "A$0.00", "A$0.00", false},
        {{{"price", 1000}, {"originalPrice", 1000.0}}, "A$10.00", "A$10.00", false},
        {{{"originalPrice", 500.0}}, "A$0.00", "A$5.00", true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(displayPriceText(r.card), QString::fromUtf8(r.display)) << r.card.dump();
        EXPECT_EQ(originalPriceText(r.card), QString::fromUtf8(r.original)) << r.card.dump();
        EXPECT_EQ(hasPlanDiscount(r.card), r.discounted) << r.card.dump();
    }
}

TEST(UsdStrikePrice, ScalesTheUsPriceByTheDiscountEndingInNinetyNine) {
    struct Row {
        Json card;
        std::optional<std::int64_t> expected;
    };
    // No strike price comes out when the US price is missing or zero, when the price is zero and
    // the ratio could not be formed, or when there is no discount to show.
    const Row rows[] = {
        {{{"price", 1000}, {"originalPrice", 2000.0}, {"displayPriceUsd", 999}}, 1999},
        {{{"price", 1000}, {"originalPrice", 1200.0}, {"displayPriceUsd", 1999}}, 2399},
        {{{"price", 1000}, {"originalPrice", 1001.0}, {"displayPriceUsd", 5000}}, 5099},  // 50.05 rounds up to 51
        {{{"price", 1000}, {"originalPrice", 2000.0}}, std::nullopt},
        {{{"price", 1000}, {"originalPrice", 2000.0}, {"displayPriceUsd", 0}}, std::nullopt},
        {{{"price", 0}, {"originalPrice", 2000.0}, {"displayPriceUsd", 999}}, std::nullopt},
        {{{"price", 1000}, {"originalPrice", 1000.0}, {"displayPriceUsd", 999}}, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(usdStrikePrice(r.card), r.expected) << r.card.dump();
    EXPECT_EQ(usdStrikePriceText(rows[0].card), QStringLiteral("US$19.99"));
    EXPECT_EQ(usdStrikePriceText(rows[3].card), std::nullopt);
}

TEST(PlanTexts, DurationsBadgesAndFeatures) {
    CatalogueEn texts;
    // Only the largest unit is kept and its fraction dropped: 1.5 days reads "1 day", and 0.0416 *
    // 1440 = 59.9 reads "59 minutes". Bonus days differ here, as bonusDaysText keeps "1.5d".
    const std::pair<double, const char*> durations[] = {{30, "30 days"},    {1, "1 day"},        {1.5, "1 day"},
                                                        {0.5, "12 hours"},  {0.25, "6 hours"},  {0.0416, "59 minutes"},
                                                        {0, "0 minutes"},   {730, "730 days"}};
    for (const auto& [days, expected] : durations) EXPECT_EQ(planDurationText(texts, days), QString::fromUtf8(expected)) << days;

    // Both spellings of the popular badge must be understood, because buildPlanCards writes "Most
    // Popular" and shopProductFor writes "MOST_POPULAR". A badge not known here is shown as it
    // came.
    const std::pair<std::optional<QString>, const char*> badges[] = {
        {QStringLiteral("Best Value"), "Best Value"},  {QStringLiteral("Most Popular"), "Most Popular"},
        {QStringLiteral("MOST_POPULAR"), "Most Popular"}, {QStringLiteral("Great Deal"), "Great Deal"},
        {QStringLiteral("Staff pick"), "Staff pick"},   {QString(), ""},
        {std::nullopt, ""}};
    for (const auto& [badge, expected] : badges) EXPECT_EQ(badgeText(texts, badge), QString::fromUtf8(expected));

    EXPECT_EQ(planFeatureLines(texts), (QStringList{QStringLiteral("Unlimited bandwidth"), QStringLiteral("Access to all premium servers"),
                                                    QStringLiteral("Priority customer support"), QStringLiteral("No speed limits"),
                                                    QStringLiteral("Multiple device support"), QStringLiteral("Advanced security features")}));
}

// Names are compared in lower case without spaces, hyphens or underscores, so "Semi-Annual" and
// "semi annual" meet the same case.
TEST(ProductHelper, NamesThePeriodsAndFallsBackToEnglishWithADebugLine) {
    CatalogueEn texts;
    const std::pair<const char*, const char*> rows[] = {
        {"Semi-Annual", "Semi-Annual Package"}, {"semi annual", "Semi-Annual Package"}, {"HALF_YEAR", "Semi-Annual Package"},
        {"Daily", "Daily Package"},             {"week", "Weekly Package"},           {"Monthly", "Monthly Package"},
        {"Quarter", "Quarterly Package"},       {"Yearly", "Annual Package"},         {"1 Year", "Annual Package"},
        {"Two years", "2 Year Package"},        {"Biennial", "2 Year Package"},       {"7 Days", "7 Days Package"},
    };
    // The capture has to exist before the first call, since the empty log after the loop is what
    // proves that every row met a case of its own instead of the fallback.
    log::Capture capture;
    for (const auto& [name, expected] : rows) {
        EXPECT_EQ(ProductHelper::getProductName(texts, QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    }
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join(u'\n').toStdString();

    // The fallback appends " Package" to the name as given, so its result can look just like a
    // match and only the log tells them apart. "7 days" fails on its small d, and the long number
    // does not fit in 64 bits.
    EXPECT_EQ(ProductHelper::getProductName(texts, QStringLiteral("7 days")), QStringLiteral("7 days Package"));
    EXPECT_EQ(ProductHelper::getProductName(texts, QString()), QStringLiteral(" Package"));
    EXPECT_EQ(ProductHelper::getProductName(texts, QStringLiteral("99999999999999999999 Days")),
              QStringLiteral("99999999999999999999 Days Package"));
    // One line for each of the three calls above. ASSERT stops the test here, because the next
    // check indexes the first line.
    ASSERT_EQ(capture.lines().size(), 3);
    EXPECT_TRUE(capture.lines()[0].contains(
        QStringLiteral("ProductHelper.getProductName: no case for product \"7 days\" (normalised \"7days\") — falling back")))
        << capture.lines()[0].toStdString();
}

// "Biennial" has no store id although getProductName reads it as the two-year plan, so the two
// look-ups do not accept the same names.
TEST(StoreProductId, MatchesExactlyThenWithoutCaseAndSeparators) {
    const std::pair<const char*, std::optional<const char*>> rows[] = {
        {"Annual", "VORNKASTELUMBRIDARGANSELQLYEA"},      {"two-year", "VORNKASTELUMBRIDARGANSELQLTWY"},
        {"semi annual", "VORNKASTELUMBRIDARGANSELQLSEM"}, {"SEMI_ANNUAL", "VORNKASTELUMBRIDARGANSELQLSEM"},
        {"Semi-Annual", "VORNKASTELUMBRIDARGANSELQLSEM"}, {"Biennial", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, expected] : rows) {
        const auto id = storeProductId(QString::fromUtf8(name));
        // Presence is compared first and the text only when both sides have one, which keeps an
        // unexpected missing id a plain failure instead of a read of an empty optional.
        EXPECT_EQ(id.has_value(), expected.has_value()) << name;
        if (id && expected) {
            EXPECT_EQ(*id, QString::fromLatin1(*expected)) << name;
        }
    }
}

TEST(DisplayPriceTable, ReadsTheBuildsKeysAndDropsFractions) {
    // The table maps a plan name to its prices by build. The flag passed as true reads the windows
    // keys and false the ios ones, and the two do not stand in for each other: Monthly has a US
    // price for windows only, so the other build gets none.
    const Json table = R"({"Monthly": {"windows_onetime": 1299.6, "ios_onetime": 1499, "windows_onetime_usd": 899},
                           "Annual": 5000, "Daily": {"windows_onetime": "cheap"}})"_json;
    // The fraction is cut, not rounded: 1299.6 becomes 1299.
    EXPECT_EQ(displayPriceFor(table, QStringLiteral("Monthly"), true), 1299);
    EXPECT_EQ(displayPriceFor(table, QStringLiteral("Monthly"), false), 1499);
    EXPECT_EQ(displayPriceUsdFor(table, QStringLiteral("Monthly"), true), 899);
    EXPECT_EQ(displayPriceUsdFor(table, QStringLiteral("Monthly"), false), std::nullopt);
    EXPECT_EQ(displayPriceFor(table, QStringLiteral("Annual"), true), std::nullopt) << "an entry that is no map";
    EXPECT_EQ(displayPriceFor(table, QStringLiteral("Daily"), true), std::nullopt) << "a value that is no number";
    EXPECT_EQ(displayPriceFor(table, QStringLiteral("Weekly"), true), std::nullopt);
    EXPECT_EQ(displayPriceFor(Json(), QStringLiteral("Monthly"), true), std::nullopt);
    EXPECT_EQ(platformPriceWord(true), QStringLiteral("windows"));
    EXPECT_EQ(platformPriceWord(false), QStringLiteral("ios"));
    EXPECT_TRUE(isStoreBuild(false));
    EXPECT_FALSE(isStoreBuild(true));
}

TEST(ShopProduct, TakesStoreIdDisplayPricesAndOnlyTheAnnualBadge) {
    const Json table = R"({"Monthly": {"windows_onetime": 1299, "windows_onetime_usd": 899}})"_json;
    // The prices already rise in this order, so sorting leaves each card at the index of its plan.
    const Json cards = buildPlanCards(Json::array({
        {{"id", "m"}, {"name", "Monthly"}, {"price", 999}, {"period", 30}, {"apple_sku", "OLD_MON"}},
        {{"id", "a"}, {"name", "Annual"}, {"price", 4000.7}, {"period", 365}},
        {{"id", "b"}, {"name", "Biennial"}, {"price", 9000}, {"period", 730}, {"apple_sku", "SVC_TWY"}},
    }));
    const Json monthly = shopProductFor(cards[0], table, true);
    // The store id found by the plan's name replaces the one the service sent.
    EXPECT_EQ(monthly["apple_sku"], "VORNKASTELUMBRIDARGANSELQLMON");
    EXPECT_EQ(monthly["billing"], "onetime");
    EXPECT_EQ(monthly["displayPrice"], 1299);
    EXPECT_EQ(monthly["displayPriceUsd"], 899);
    EXPECT_TRUE(monthly["badge"].is_null()) << "its computed badge gives way on the shop";

    // The card itself had "Best Value", as 4000.7 is far below 12 * 1000, but the shop sets its
    // own badge for Annual. The plan is not in the table, so its price falls back to the card's,
    // while the US price has no fallback and its key stays out.
    const Json annual = shopProductFor(cards[1], table, true);
    EXPECT_EQ(annual["badge"], "MOST_POPULAR");
    EXPECT_EQ(annual["displayPrice"], 4000) << "the card's price without its fraction";
    EXPECT_FALSE(annual.contains("displayPriceUsd"));

    const Json biennial = shopProductFor(cards[2], table, false);
    EXPECT_EQ(biennial["apple_sku"], "SVC_TWY") << "no store id of ours: the service's stays";
    EXPECT_TRUE(biennial["badge"].is_null()) << "not even the dearest plan keeps a badge";
    // The unit price prefers displayPrice to price, which shows only on Monthly, where they are
    // 1299 and 999. An empty product costs 0 instead of failing.
    EXPECT_DOUBLE_EQ(unitPriceOf(biennial), 9000);
    EXPECT_DOUBLE_EQ(unitPriceOf(monthly), 1299) << "the table price is charged";
    EXPECT_DOUBLE_EQ(unitPriceOf(Json::object()), 0);
}

TEST(PlanLookUps, FindByIdTheDearestAndTheGridColumns) {
    // The two plans at 2000 show that "dearest" has two readings: dearestPlanCard takes the longer
    // one, whereas buildPlanCards gives its badge to the first of the highest price, the shorter
    // one.
    const Json cards = buildPlanCards(Json::array({plan("m", 500, 30), plan("y", 2000, 365), plan("t", 2000, 730)}));
    EXPECT_EQ(findPlanById(cards, QStringLiteral("y"))->value("period", 0), 365);
    // An id that matches nothing gives an empty object, but no id at all gives no value, so a
    // caller can tell a stale choice from none.
    EXPECT_EQ(findPlanById(cards, QStringLiteral("x")), Json::object());
    EXPECT_EQ(findPlanById(cards, std::nullopt), std::nullopt);
    EXPECT_EQ(dearestPlanCard(cards)->value("id", ""), "t") << "of equal prices the longest period";
    EXPECT_EQ(dearestPlanCard(Json::array()), std::nullopt);

    // The widths straddle both limits: 460 is the first with two columns and 740 the first with
    // three, and a wider grid stays at three.
    const std::pair<double, int> widths[] = {{300, 1}, {459, 1}, {460, 2}, {739, 2}, {740, 3}, {1400, 3}};
    for (const auto& [width, columns] : widths) EXPECT_EQ(planGridColumns(width), columns) << width;
}

}  // namespace
}  // namespace qm
