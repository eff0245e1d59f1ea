/*
 * Resets an order's answers between attempts and picks how a chosen method is paid.
 */
#include "app/commerce/payment_order.h"

namespace qm {

void PaymentOrder::startOver() {
    paymentMethods.clear();
    cardProcessorKey.reset();
    paymentId.reset();
    redirectUrl.reset();
    paid = false;
    cancelFailures = 0;
}

PaymentRoute paymentRoute(const QString& method, bool coversAll) {
    if (coversAll) return PaymentRoute::request;
    // Identifiers are matched exactly; any other method, even an empty one, becomes a plain
    // request.
    if (method == QLatin1String("card")) return PaymentRoute::cardForm;
    if (method == QLatin1String("apple")) return PaymentRoute::store;
    return PaymentRoute::request;
}

}  // namespace qm
