/*
 * Checks the rules behind the membership card, the bonus list and the shop's refresh decisions by
 * feeding literal JSON, numbers and times to free functions. The current time is an argument in
 * epoch milliseconds, so the progress checks do not depend on the clock, and the tests share
 * nothing but two time constants. Where a test walks a table, it streams the row's input into the
 * failure text, since the line number alone would not tell which row broke.
 */
#include "app/commerce/bonus_rules.h"
#include "app/commerce/membership_card_rules.h"
#include "app/commerce/shop_refresh_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "common/iso_time.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Milliseconds, to match what parseIso8601 returns: the progress test adds these straight to a
// parsed start.
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;

// The status is matched without regard to case and wins over the label; the label is used only
// when there is no status. A null status counts as a missing one, so both end at the neutral
// title.
TEST(MembershipTitle, NamesTheStatusOrItsLabelAsAMembership) {
    CatalogueEn texts;
    // The service's own words are isolated, so they stay whole in a right-to-left title.
    const std::pair<Json, QString> rows[] = {
        {{{"status", "active"}}, QStringLiteral("Active Membership")},
        {{{"status", "ACTIVE"}, {"status_label", "VIP"}}, QStringLiteral("Active Membership")},  // the label never replaces the status
        {{{"status_label", "Gold"}}, isolated(QStringLiteral("Gold")) + QStringLiteral(" Membership")},
        {{{"status", "trial"}}, QStringLiteral("Trial Membership")},
        {{{"status", "expired"}}, QStringLiteral("Expired Membership")},
        {{{"status", "paused"}}, isolated(QStringLiteral("paused")) + QStringLiteral(" Membership")},
        {Json::object(), QStringLiteral("Membership Status")},
        {{{"status", nullptr}}, QStringLiteral("Membership Status")},
    };
    for (const auto& [membership, expected] : rows) EXPECT_EQ(membershipTitle(texts, membership), expected) << membership.dump();
    // The label on its own comes back without isolation marks; membershipTitle adds them when it
    // sets an unknown word into a sentence.
    EXPECT_EQ(membershipStatusLabel(texts, QStringLiteral("Trial")), QStringLiteral("Trial"));
    EXPECT_EQ(membershipStatusLabel(texts, QStringLiteral("VIP")), QStringLiteral("VIP"));
    // The icon lookup ignores case as well, and a status it does not know gets the badge icon.
    EXPECT_EQ(membershipStatusIcon(QStringLiteral("Active")), ui::Icon::material(u"check_circle"));
    EXPECT_EQ(membershipStatusIcon(QStringLiteral("trial")), ui::Icon::material(u"restore"));
    EXPECT_EQ(membershipStatusIcon(QStringLiteral("expired")), ui::Icon::material(u"cancel"));
    EXPECT_EQ(membershipStatusIcon(QStringLiteral("gold")), ui::Icon::material(u"badge"));
}

// Each catalogue supplies the whole phrase, not just the status word: German and Russian put the
// status after a colon, Japanese in brackets. Gluing a translated status in front of a translated
// noun would fail these rows.
TEST(MembershipTitle, FollowsEachLanguagesWordOrder) {
    const CatalogueAr ar;
    const CatalogueDe de;
    const CatalogueJa ja;
    const CatalogueZhSg zhSg;
    const CatalogueRu ru;
    const Json trial{{"status", "trial"}};
    const struct {
        // Held by reference so that the concrete catalogue's own texts are used; the catalogues
        // above must therefore outlive the table.
        const AppLocalizations& texts;
        Json membership;
        const char* expected;
    } rows[] = {
        {ar, trial, "عضوية تجريبية"},
        {de, trial, "Mitgliedschaft: Testphase"},
        {ja, trial, "メンバーシップ（トライアル）"},
        {zhSg, {{"status", "active"}}, "有效会员"},
        {ru, {{"status", "active"}}, "Подписка: Активна"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(membershipTitle(row.texts, row.membership), QString::fromUtf8(row.expected)) << row.texts.localeName().toStdString();
    }
}

TEST(MembershipDates, DayMonthYearInUtcAndTheRemainingTime) {
    CatalogueEn texts;
    EXPECT_EQ(membershipDateText(0), QStringLiteral("1/1/1970"));
    EXPECT_EQ(membershipDateText(*parseIso8601(u"2025-03-09T23:30:00Z")), QStringLiteral("9/3/2025"));
    // 23:30 at two hours behind UTC is 01:30 UTC on the next day, so both the day and the year
    // move on.
    EXPECT_EQ(membershipDateText(*parseIso8601(u"2025-12-31T23:30:00-02:00")), QStringLiteral("1/1/2026"));

    // The three numbers are the whole remaining time in days, hours and minutes, not parts to be
    // added up: 5 days is also 120 hours and 7200 minutes. The largest unit that is not zero is
    // shown alone, so 200 minutes reads as 3h.
    EXPECT_EQ(membershipRemainingText(texts, 5, 120, 7200), QStringLiteral("5 days remaining"));
    EXPECT_EQ(membershipRemainingText(texts, 1, 30, 1800), QStringLiteral("1 day remaining"));
    EXPECT_EQ(membershipRemainingText(texts, 0, 3, 200), QStringLiteral("3h remaining"));
    EXPECT_EQ(membershipRemainingText(texts, 0, 0, 40), QStringLiteral("40m remaining"));

    // The rows sit on both sides of each limit: 7 is the last urgent day and 14 the last soon one.
    const std::pair<std::int64_t, RemainingUrgency> urgency[] = {
        {0, RemainingUrgency::urgent}, {5, RemainingUrgency::urgent}, {7, RemainingUrgency::urgent},
        {8, RemainingUrgency::soon},   {10, RemainingUrgency::soon},  {14, RemainingUrgency::soon},
        {15, RemainingUrgency::calm},  {20, RemainingUrgency::calm}};
    for (const auto& [days, expected] : urgency) EXPECT_EQ(remainingUrgency(days), expected) << days;
}

// Progress is the time left divided by the length of the period, here 10 days, held between 0 and
// 1.
TEST(MembershipProgress, IsTheShareOfThePeriodLeft) {
    const std::int64_t start = *parseIso8601(u"2025-01-01T00:00:00Z");
    const QString from = QStringLiteral("2025-01-01T00:00:00");  // no zone reads as UTC
    const QString to = QStringLiteral("2025-01-11T00:00:00Z");
    EXPECT_DOUBLE_EQ(membershipProgress(from, to, start + 5 * kDay), 0.5);
    EXPECT_DOUBLE_EQ(membershipProgress(from, to, start + 9 * kDay), 0.1);
    // An hour before the start, 241 of 240 hours are left, which would be just above 1 without the
    // upper limit. A day past the end would likewise give -0.1 without the lower one.
    EXPECT_DOUBLE_EQ(membershipProgress(from, to, start - kHour), 1);
    EXPECT_DOUBLE_EQ(membershipProgress(from, to, start), 1);
    EXPECT_DOUBLE_EQ(membershipProgress(from, to, start + 10 * kDay), 0);
    EXPECT_DOUBLE_EQ(membershipProgress(from, to, start + 11 * kDay), 0);
    // A missing start, a missing end or a date that cannot be parsed gives 0, the same as a period
    // that has run out.
    EXPECT_DOUBLE_EQ(membershipProgress(QString(), to, start + kDay), 0);
    EXPECT_DOUBLE_EQ(membershipProgress(from, QString(), start + kDay), 0);
    EXPECT_DOUBLE_EQ(membershipProgress(QStringLiteral("soon"), to, start + kDay), 0);
}

TEST(BonusRules, StateColourTitleAndDays) {
    CatalogueEn texts;
    // Available is tested before claimed, so an entry with both flags can still be claimed. Only a
    // real boolean counts: the text "yes" leaves the bonus locked.
    const BonusEntry both = BonusEntry::from({{"name", "x"}, {"available", true}, {"claimed", true}});
    EXPECT_EQ(bonusStateOf(both), BonusState::available);
    EXPECT_EQ(bonusStateOf(BonusEntry::from({{"claimed", true}})), BonusState::claimed);
    EXPECT_EQ(bonusStateOf(BonusEntry::from({{"available", "yes"}})), BonusState::locked);
    EXPECT_DOUBLE_EQ(bonusStrengths(BonusState::claimed).content, 0.7);
    EXPECT_DOUBLE_EQ(bonusStrengths(BonusState::locked).backgroundTint, 0.06);

    EXPECT_EQ(bonusColor(QStringLiteral("welcome_bonus")), 0xFF009688u);
    EXPECT_EQ(bonusColor(QStringLiteral("refer_bonus")), 0xFFFF9800u);
    EXPECT_EQ(bonusColor(QStringLiteral("share_bonus")), 0xFF9C27B0u);
    EXPECT_EQ(bonusColor(QStringLiteral("daily_gift")), 0xFF9C27B0u);

    // The three known names have fixed titles, and welcome_bonus reads "Daily Bonus". Other names
    // have underscores turned into spaces and each word capitalised, with the rest in lower case.
    const std::pair<const char*, const char*> titles[] = {
        {"welcome_bonus", "Daily Bonus"}, {"refer_bonus", "Refer Bonus"}, {"share_bonus", "Share Bonus"},
        {"daily_gift", "Daily Gift"},     {"SPRING sale", "Spring Sale"}, {"", ""}};
    for (const auto& [name, expected] : titles) {
        EXPECT_EQ(bonusTitle(texts, QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    }

    // From one day up the value stays in days, below that it is turned into hours, and below one
    // hour into minutes: 0.1 * 24 = 2.4h, while 0.01 * 1440 = 14.4 shows as 14m. Whole values
    // carry no decimal.
    const std::pair<double, const char*> days[] = {{3, "3d"},    {1.5, "1.5d"}, {1, "1d"},  {0.5, "12h"},
                                                   {0.1, "2.4h"}, {0.01, "14m"}, {0, "0m"}, {0.125, "3h"}};
    for (const auto& [value, expected] : days) EXPECT_EQ(bonusDaysText(texts, value), QString::fromUtf8(expected)) << value;
}

TEST(BonusRules, TheShareBonusComesFirstAndTheReferBonusNeverShows) {
    // The share bonuses stand third and last, and only the last has days, so the result shows both
    // the move to the front and the order kept within the group.
    const Json bonuses = Json::array({{{"name", "refer_bonus"}}, {{"name", "welcome_bonus"}}, {{"name", "share_bonus"}},
                                      {{"name", "daily_gift"}}, {{"name", "share_bonus"}, {"days", 2}}});
    const Json shown = shownBonuses(bonuses);
    std::vector<std::string> names;
    for (const Json& bonus : shown) names.push_back(bonus["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"share_bonus", "share_bonus", "welcome_bonus", "daily_gift"}));
    EXPECT_EQ(shown[1]["days"], 2) << "each group keeps the service's order";
    EXPECT_TRUE(shownBonuses(Json()).empty());
}

TEST(ShopRefreshRules, IdentityAndTheTwoYearPlan) {
    // The first field present wins, in the order id, uuid, email. Without any of them, or without
    // an object, a fixed word stands in, so a signed-in account still has an identity.
    EXPECT_EQ(accountIdentity(Json{{"id", 7}, {"uuid", "u"}}), QStringLiteral("7"));
    EXPECT_EQ(accountIdentity(Json{{"uuid", "u"}, {"email", "e"}}), QStringLiteral("u"));
    EXPECT_EQ(accountIdentity(Json{{"email", "e"}}), QStringLiteral("e"));
    EXPECT_EQ(accountIdentity(Json{{"name", "n"}}), QStringLiteral("authenticated"));
    EXPECT_EQ(accountIdentity(Json::array()), QStringLiteral("authenticated"));
    EXPECT_EQ(accountIdentity(std::nullopt), QStringLiteral("authenticated"));

    const QString me = QStringLiteral("me");
    // Being signed out overrides everything else. Once signed in, the second argument forces a
    // change even for equal identities; without it, a missing or different earlier identity counts
    // as a change.
    EXPECT_FALSE(accountIdentityChanged(me, true, false, std::nullopt)) << "never while signed out";
    EXPECT_TRUE(accountIdentityChanged(me, true, true, me));
    EXPECT_TRUE(accountIdentityChanged(me, false, true, std::nullopt));
    EXPECT_TRUE(accountIdentityChanged(me, false, true, QStringLiteral("you")));
    EXPECT_FALSE(accountIdentityChanged(me, false, true, me));

    // The period must be a number equal to 730, whole or floating. Text is not converted, 729.9 is
    // not rounded, and an entry that is no object is passed over.
    EXPECT_TRUE(hasTwoYearPlan(Json::array({{{"period", 30}}, {{"period", 730}}})));
    EXPECT_TRUE(hasTwoYearPlan(Json::array({{{"period", 730.0}}})));
    EXPECT_FALSE(hasTwoYearPlan(Json::array({{{"period", "730"}}, {{"period", 729.9}}, 730})));
    EXPECT_FALSE(hasTwoYearPlan(Json::array()));
}

}  // namespace
}  // namespace qm
