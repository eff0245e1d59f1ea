/*
 * Turns a payment step into its qualified name; the table must keep the enum's declaration order.
 */
#include "app/commerce/payment_state.h"

namespace qm {

QString toString(PaymentState state) {
    static const char* const names[] = {"selectMethod", "processing", "cardInput", "qrCode", "redirecting", "polling", "success", "error"};
    return QStringLiteral("PaymentState.") + QLatin1String(names[static_cast<int>(state)]);
}

}  // namespace qm
