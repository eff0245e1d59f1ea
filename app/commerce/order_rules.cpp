/*
 * Turns raw order JSON and status text into what an order list shows: labels, colours, icons,
 * ages, product names and line totals. The functions keep no state. Price and name both go through
 * planOf, which finds the order's plan card in the array the caller passes; the order's own price
 * and product_name count only when no card is found. Status text is lower-cased before it is
 * compared.
 */
#include "app/commerce/order_rules.h"

#include "app/commerce/plan_cards.h"
#include "app/commerce/product_helper.h"
#include "app/commerce/time_ago_text.h"
#include "app/commerce/wallet_rules.h"
#include "app/l10n/app_localizations.h"
#include "common/json.h"

#include <QDateTime>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kDay = 86'400'000;

// "amount" as a whole number of units; 1 when missing or not a number.
std::int64_t unitsOf(const Json& order) {
    const auto found = order.find("amount");
    if (found == order.end()) return 1;
    // Only an amount that cannot be read falls back to 1; one that reads as 0 stays 0 and makes
    // the line total 0.
    return wholeNumber(*found).value_or(1);
}

double realOf(const Json& map, const char* key) { return readReal(map, key, 0.0).value_or(0.0); }

// The plan card the order names, where it stands in `planCards` (orders are totalled by the
// thousand: a copy of the card for each costs more than the rest of the sum); null when none.
const Json* planOf(const Json& order, const Json& planCards) {
    if (!order.contains("product_id")) return nullptr;
    // An unreadable id is looked up as empty text. The pointer returned borrows from `planCards`,
    // so it must not outlive that array.
    const Json* plan = planCardById(planCards, readId(order, "product_id").value_or(QString()));
    return plan && !plan->empty() ? plan : nullptr;
}

}  // namespace

QString toString(OrderStatus status) {
    switch (status) {
        case OrderStatus::pending: return QStringLiteral("OrderStatus.pending");
        case OrderStatus::completed: return QStringLiteral("OrderStatus.completed");
        case OrderStatus::refunded: return QStringLiteral("OrderStatus.refunded");
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new one lacks a case.
    return {};
}

OrderStatus parseOrderStatus(const QString& text) {
    const QString key = text.toLower();
    if (key == QLatin1String("completed") || key == QLatin1String("complete")) return OrderStatus::completed;
    if (key == QLatin1String("refunded")) return OrderStatus::refunded;
    return OrderStatus::pending;
}

QString orderStatusLabel(const AppLocalizations& texts, OrderStatus status) {
    switch (status) {
        case OrderStatus::pending: return texts.pending();
        case OrderStatus::completed: return texts.completed();
        case OrderStatus::refunded: return texts.refunded();
    }
    return {};
}

QString orderStatusLabel(const AppLocalizations& texts, const QString& status) {
    return orderStatusLabel(texts, parseOrderStatus(status));
}

QColor orderStatusColor(const QString& status, const ColorScheme& colors) {
    const QString key = status.toLower();
    if (key == QLatin1String("completed")) return colors.success;
    if (key == QLatin1String("pending")) return colors.warning;
    return colors.onSurface;
}

ui::Icon orderStatusIcon(const QString& status) {
    const QString key = status.toLower();
    if (key == QLatin1String("completed")) return ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 0xF058);
    if (key == QLatin1String("pending")) return ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 0xF017);
    return ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF05A);
}

QString orderTimeAgo(std::optional<std::int64_t> utcMs) {
    if (!utcMs) return {};
    // Whole days decide: 6 days 23 hours divides to 6 and still shows an age, while 604,800,000 ms
    // divides to 7 and shows the date.
    const std::int64_t elapsed = timeSinceUtc(*utcMs);
    // From a week on an order names its day rather than its age.
    if (elapsed / kDay < 7) return timeAgoText(elapsed);
    const QDate date = QDateTime::fromMSecsSinceEpoch(*utcMs, Qt::UTC).date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

// A plan that is found settles the price alone, and the order's own price is then not read. A plan
// price of 999 with an amount of 2 gives 1998.
double orderLineTotal(const Json& order, const Json& planCards) {
    const double units = static_cast<double>(unitsOf(order));
    if (const Json* plan = planOf(order, planCards)) return realOf(*plan, "price") * units;
    return realOf(order, "price") * units;
}

QString orderProductName(const AppLocalizations& texts, const Json& order, const Json& planCards) {
    if (const Json* plan = planOf(order, planCards)) {
        const QString name = readText(*plan, "name").value_or(QString());
        if (!name.isEmpty()) return ProductHelper::getProductName(texts, name);
        // A plan without a name is recognised by its period, 730 only; any other gives an empty
        // name, and the order's product_name is not consulted.
        if (realOf(*plan, "period") == 730) return ProductHelper::getProductName(texts, QStringLiteral("2 Year"));
        return {};
    }
    if (order.contains("product_name")) return ProductHelper::getProductName(texts, readText(order, "product_name").value_or(QString()));
    return {};
}

std::optional<Order> parseOrderOrNull(const Json& map) {
    if (!map.is_object() || map.empty()) return std::nullopt;
    auto order = Order::fromJson(map);
    // The reader's error is dropped here, so callers learn only that there is no order.
    if (!order) return std::nullopt;
    return *order;
}

}  // namespace qm
