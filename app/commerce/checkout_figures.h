#pragma once

#include "common/json.h"

#include <QColor>

#include <cstdint>
#include <optional>

namespace qm {

// What the plan checkout shows for a plan card bought `quantity` times.
struct CheckoutFigures {
    double unitPrice = 0;        // "displayPrice", else "price", else 0 cents
    double periodDays = 30;      // "period", 30 when missing
    bool discounted = false;     // "price" below "originalPrice"
    std::int64_t discountPercent = 0;
    double totalPrice = 0;
    std::int64_t totalDays = 0;  // whole days of the period, times the quantity

    bool operator==(const CheckoutFigures&) const = default;
};

CheckoutFigures checkoutFigures(const Json& plan, int quantity);

// The card's "color" (ARGB), else none.
std::optional<QColor> planAccentColor(const Json& plan);

// The quantity the stepper and the quick picks choose, always 1 to 12.
struct CheckoutQuantity {
    static constexpr int kMin = 1;
    static constexpr int kMax = 12;

    static bool canLower(int quantity) { return quantity > kMin; }
    static bool canRaise(int quantity) { return quantity < kMax; }
};

}  // namespace qm
