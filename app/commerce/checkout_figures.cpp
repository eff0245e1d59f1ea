/*
 * Derives checkout prices, days and discount from a plan's JSON, and reads its accent colour.
 */
#include "app/commerce/checkout_figures.h"

#include "app/commerce/plan_cards.h"

#include <cmath>

namespace qm {

CheckoutFigures checkoutFigures(const Json& plan, int quantity) {
    CheckoutFigures figures;
    figures.unitPrice = unitPriceOf(plan);
    figures.periodDays = numberAt(plan, "period").value_or(30);
    figures.discounted = hasPlanDiscount(plan);
    const double price = numberAt(plan, "price").value_or(0);
    const double original = numberAt(plan, "originalPrice").value_or(price);
    // A price of 750 against 1000 gives 25. Testing original above 0 prevents division by zero;
    // without a reduction the percentage stays 0.
    if (price < original && original > 0) figures.discountPercent = std::llround((original - price) / original * 100);
    figures.totalPrice = figures.unitPrice * quantity;
    // The fraction is dropped before multiplying: 30.9 days twice is 60, not 61.
    figures.totalDays = std::int64_t(std::trunc(figures.periodDays)) * quantity;
    return figures;
}

std::optional<QColor> planAccentColor(const Json& plan) {
    if (!plan.is_object()) return std::nullopt;
    const auto color = plan.find("color");
    if (color == plan.end() || !color->is_number_integer()) return std::nullopt;
    return QColor::fromRgba(QRgb(color->get<std::uint32_t>()));
}

}  // namespace qm
