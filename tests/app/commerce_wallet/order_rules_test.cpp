/*
 * Checks the rules that turn raw order data into what the user reads: status labels and colours,
 * relative times, totals, product names and parsing. The rules are called directly with JSON, text
 * or times, so no screen or backend is needed. Only the time test depends on shared state, the
 * global clock, which it replaces and clears again.
 */
#include "app/commerce/order_rules.h"
#include "app/kit/color_scheme.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "common/clock.h"
#include "common/iso_time.h"
#include "tests/support/durations.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

using test::kDay;
using test::kHour;
using test::kMinute;

// The label comes from the parsed status, which accepts "COMPLETE" as completed, whereas the
// colour does not, so that order reads Completed in the neutral colour. A status the parser does
// not know, such as "cancelled" or an empty one, is labelled Pending but gets no warning colour.
TEST(OrderStatus, LabelsFollowTheParsedStatusButStylesTheExactText) {
    const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    const ColorScheme colors = lightColorScheme();
    const QColor neutral = colors.onSurface;
    struct Row {
        const char* status;
        const char* label;
        QRgb color;
    };
    const Row rows[] = {
        {"completed", "Completed", colors.success.rgba()}, {"COMPLETE", "Completed", neutral.rgba()},
        {"Pending", "Pending", colors.warning.rgba()},     {"refunded", "Refunded", neutral.rgba()},
        {"cancelled", "Pending", neutral.rgba()}, {"", "Pending", neutral.rgba()},
    };
    for (const Row& row : rows) {
        const QString status = QString::fromLatin1(row.status);
        EXPECT_EQ(orderStatusLabel(*texts, status), QString::fromLatin1(row.label)) << row.status;
        EXPECT_EQ(orderStatusColor(status, colors).rgba(), row.color) << row.status;
    }
    EXPECT_EQ(orderStatusIcon(QStringLiteral("COMPLETE")), ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF05A));
    EXPECT_EQ(toString(parseOrderStatus(QStringLiteral("complete"))), QStringLiteral("OrderStatus.completed"));
}

TEST(OrderTimes, ShortForTheWeekThenTheUtcDate) {
    // The clock is local to the test, so the global pointer to it has to be cleared before the
    // function returns. The checks in between are expectations, which do not return early on
    // failure.
    VirtualClock clock(*parseIsoTime(u"2024-03-12T10:00:00Z"));
    Clock::setInstance(&clock);
    const std::int64_t now = nowUtc();
    // Seven days before 12 March 2024 is 5 March, written day first as 5/3/2024; six days is the
    // longest age still given in words. A time in the future is not clamped and shows a negative
    // count.
    const std::pair<std::int64_t, const char*> rows[] = {
        {now - 59 * 1000, "Just now"}, {now - 5 * kMinute, "5 min ago"}, {now - 3 * kHour, "3 hours ago"},
        {now - 25 * kHour, "Yesterday"}, {now - 6 * kDay, "6 days ago"}, {now - 7 * kDay, "5/3/2024"},
        {now + 2 * kHour, "-2 hours ago"},
    };
    for (const auto& [when, text] : rows) EXPECT_EQ(orderTimeAgo(when), QString::fromLatin1(text));
    EXPECT_EQ(orderTimeAgo(std::nullopt), QString());
    Clock::setInstance(nullptr);
}

TEST(OrderTotals, PlanPriceTimesUnitsElseTheOrdersOwn) {
    const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    const Json plans = Json::array({{{"id", "p1"}, {"name", "Monthly"}, {"price", 1999}, {"period", 30}},
                                    {{"id", "p2"}, {"name", ""}, {"price", 5000}, {"period", 730}},
                                    {{"id", "p3"}, {"name", ""}, {"price", 100}, {"period", 30}}});
    struct Row {
        Json order;
        double cents;
        const char* name;
    };
    // An order for a known plan is priced from the plan: 1999 x 3 = 5997, with a missing amount
    // counting as one. A plan without a name is named by its period if that makes whole years, 730
    // days being 2, while 30 days give no name. If the plan is gone, the order's own price and
    // product name are used, 250 x 2 = 500, and without those the total is 0.
    const Row rows[] = {
        {Json{{"product_id", "p1"}, {"amount", 3}}, 5997, "Monthly Package"},
        {Json{{"product_id", "p1"}}, 1999, "Monthly Package"},
        {Json{{"product_id", "p2"}, {"amount", 2}}, 10000, "2 Year Package"},
        {Json{{"product_id", "p3"}}, 100, ""},
        {Json{{"product_id", "gone"}, {"price", 250}, {"amount", 2}, {"product_name", "Weekly"}}, 500, "Weekly Package"},
        {Json{{"product_id", "gone"}}, 0, ""},
    };
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(orderLineTotal(row.order, plans), row.cents) << row.order.dump();
        EXPECT_EQ(orderProductName(*texts, row.order, plans), QString::fromLatin1(row.name)) << row.order.dump();
    }
}

// An order needs an id, and a fractional amount makes the whole order unreadable. An id alone is
// enough, with the status defaulting to pending.
TEST(OrderParsing, LeavesOutMapsTheReaderRefuses) {
    EXPECT_FALSE(parseOrderOrNull(Json::object()));
    EXPECT_FALSE(parseOrderOrNull(Json{{"id", "o1"}, {"amount", 1.5}}));
    const auto order = parseOrderOrNull(Json{{"id", "o1"}});
    ASSERT_TRUE(order);
    EXPECT_EQ(order->status, QStringLiteral("pending"));
}

}  // namespace
}  // namespace qm
