#pragma once

#include "app/kit/color_scheme.h"
#include "app/service/commerce_models.h"
#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace qm {

class AppLocalizations;

enum class OrderStatus { pending, completed, refunded };

QString toString(OrderStatus status);  // "OrderStatus.pending", ...
// Lower-cased: "completed" and "complete" are completed, "refunded" refunded, anything else pending.
OrderStatus parseOrderStatus(const QString& text);
QString orderStatusLabel(const AppLocalizations& texts, OrderStatus status);
QString orderStatusLabel(const AppLocalizations& texts, const QString& status);
// Only "completed" and "pending" (lower-cased) have a style; others use `neutral` and the info icon.
QColor orderStatusColor(const QString& status, const ColorScheme& colors);
ui::Icon orderStatusIcon(const QString& status);

// "3 hours ago", "Yesterday", "6 days ago", then the UTC date as 5/3/2024.
QString orderTimeAgo(std::optional<std::int64_t> utcMs);
// The order's cents: its plan's price (else its own "price") times its "amount".
double orderLineTotal(const nlohmann::ordered_json& order, const nlohmann::ordered_json& planCards);
QString orderProductName(const AppLocalizations& texts, const nlohmann::ordered_json& order,
                         const nlohmann::ordered_json& planCards);
// None for an empty map or one the order reader refuses.
std::optional<Order> parseOrderOrNull(const nlohmann::ordered_json& map);

}  // namespace qm
