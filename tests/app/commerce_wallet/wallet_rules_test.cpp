/*
 * Checks how the wallet words its transactions: age, direction, signed amount, title and icon.
 * Ages depend on the current time, so those tests run in a fixture with a virtual clock, while the
 * others are plain functions over JSON and need no set-up. The JSON rows mix letter case, missing
 * keys and extreme numbers, because the rules have to give a result for each of them.
 */
#include "app/commerce/wallet_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "common/clock.h"
#include "common/iso_time.h"
#include "tests/support/durations.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

using test::kDay;
using test::kHour;
using test::kMinute;

using Json = nlohmann::ordered_json;

// Holds the clock as a member and lends its address to the global Clock for the length of one
// test.
class WalletRules : public testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        clock.setNowUtcMs(*parseIsoTime(u"2026-03-20T12:00:00Z"));
    }
    // The clock dies with the fixture, so the global must let go of it first.
    void TearDown() override { Clock::setInstance(nullptr); }

    // Goes through ISO text so that parsing is tested too. The clock stands still between the two
    // calls: 45 minutes before 12:00 is written as 11:15 and read back as exactly 45 minutes.
    QString ago(std::int64_t elapsed) { return relativeTimeAgo(formatIsoUtc(nowUtc() - elapsed)); }

    VirtualClock clock;
};

TEST_F(WalletRules, RelativeTimesCountWholeUnits) {
    const std::pair<std::int64_t, const char*> rows[] = {
        {30 * 1000, "Just now"},        {45 * kMinute, "45 min ago"},      {kHour + 59 * kMinute, "1 hours ago"},
        {25 * kHour, "Yesterday"},      {6 * kDay, "6 days ago"},          {13 * kDay, "1 week ago"},
        {29 * kDay, "4 weeks ago"},     {60 * kDay, "2 months ago"},       {400 * kDay, "1 year ago"},
        {800 * kDay, "2 years ago"},
    };
    for (const auto& [elapsed, text] : rows) EXPECT_EQ(ago(elapsed), QString::fromLatin1(text)) << elapsed;
    // Text that is no time is shown unchanged, and a missing time gives an empty string.
    EXPECT_EQ(relativeTimeAgo(QStringLiteral("soon")), QStringLiteral("soon"));
    EXPECT_EQ(relativeTimeAgo(std::nullopt), QString());
    // A time without a zone counts as UTC.
    EXPECT_EQ(relativeTimeAgo(QStringLiteral("2026-03-20T11:15:00")), QStringLiteral("45 min ago"));
}

TEST(TransactionDirection, NegativeAmountsAreExpensesElseTheTypeDecides) {
    struct Row {
        Json transaction;
        bool credit;
        const char* text;
    };
    // Amounts are cents, cut toward zero before the sign is looked at: -60001.9 becomes -60001, or
    // -A$600.01, while -0.9 becomes 0 and stays a credit. A negative amount outweighs the type,
    // and without one only a debit type, in either case, makes an expense. A zero amount is
    // written with a plus even for a debit.
    const Row rows[] = {
        {Json{{"type", "DEBIT"}, {"amount", 500}}, false, "-A$5.00"},
        {Json{{"amount", -500}}, false, "-A$5.00"},
        {Json::object(), true, "+A$0.00"},
        {Json{{"type", "credit"}, {"amount", -1250}}, false, "-A$12.50"},
        {Json{{"type", "CREDIT"}, {"amount", -60001.9}}, false, "-A$600.01"},
        {Json{{"type", "credit"}, {"amount", 1250}}, true, "+A$12.50"},
        {Json{{"type", "debit"}, {"amount", -500}}, false, "-A$5.00"},
        {Json{{"type", "debit"}, {"amount", 0}}, false, "+A$0.00"},
        {Json{{"amount", -0.9}}, true, "+A$0.00"},
        {Json{{"type", "other"}, {"amount", 50000.7}}, true, "+A$500.00"},
        // Amounts no cent count can hold read as none, rather than overflowing.
        {Json{{"type", "debit"}, {"amount", 1e300}}, false, "+A$0.00"},
        {Json{{"type", "debit"}, {"amount", std::numeric_limits<std::int64_t>::min()}}, false, "+A$0.00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isCreditTransaction(row.transaction), row.credit) << row.transaction.dump();
        EXPECT_EQ(transactionAmountText(row.transaction), QString::fromLatin1(row.text)) << row.transaction.dump();
    }
}

TEST(TransactionTitles, NamePurchasedPlansFromTheReference) {
    const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    // One product can be matched by its text id; the other has a number as id and an empty name,
    // and leaves the plain title.
    const Json products = Json::array({{{"id", "abc"}, {"name", "Monthly"}}, {{"id", 7}, {"name", ""}}});
    // The product part must begin right at the start or after a comma, so the space in "order:9,
    // product:abc" hides it. The plan name is added only for the lower-case reason "purchase",
    // whereas "COMMISSION" matches in upper case. An unknown reason is shown as it stands.
    const std::pair<Json, const char*> rows[] = {
        {Json{{"reason", "purchase"}, {"reference", "order:9,product:abc"}}, "Purchase: Monthly Package"},
        {Json{{"reason", "purchase"}, {"reference", "order:9, product:abc"}}, "Purchase"},
        {Json{{"reason", "Purchase"}, {"reference", "product:abc"}}, "Purchase"},
        {Json{{"reason", "purchase"}, {"reference", "product:7"}}, "Purchase"},
        {Json{{"reason", "promo_cashback"}}, "Promo cashback"},
        {Json{{"reason", "COMMISSION"}}, "Referral Reward"},
        {Json{{"reason", "bonus_grant"}}, "bonus_grant"},
        {Json::object(), ""},
    };
    for (const auto& [transaction, title] : rows) {
        EXPECT_EQ(transactionTitle(*texts, transaction, products), QString::fromUtf8(title)) << transaction.dump();
    }
    // The id ends at the next comma, so later parts do not leak into it.
    EXPECT_EQ(productIdFromReference(QStringLiteral("order:9,product:abc,x:1")), QStringLiteral("abc"));
    EXPECT_EQ(productIdFromReference(QStringLiteral("order:9")), std::nullopt);
}

TEST(TransactionIcons, IgnoreCase) {
    EXPECT_EQ(transactionIcon(QStringLiteral("WITHDRAWAL")), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF056));
    // A type that matches nothing still gets an icon.
    EXPECT_EQ(transactionIcon(QStringLiteral("anything")), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF543));
}

}  // namespace
}  // namespace qm
