#pragma once

#include "common/json.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace qm {

// What the shop hands the payment sheet: the order map, the amount in cents and the number
// of periods bought.
struct ShopPaymentRequest {
    Json order;
    qint64 amountCents = 0;
    int orderQuantity = 1;
};

// Opens the payment sheet over `context`; answers the success result map, or none when the
// user leaves without paying.
using PaymentSheetPresenter = std::function<QCoro::Task<std::optional<Json>>(QWidget* context, ShopPaymentRequest request)>;

// The presenter the shop's purchases use: the payment sheet; tests put their own in its place.
PaymentSheetPresenter& paymentSheetPresenter();

}  // namespace qm
