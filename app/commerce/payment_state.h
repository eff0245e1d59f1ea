#pragma once

#include <QString>

namespace qm {

// The payment sheet's step.
enum class PaymentState { selectMethod, processing, cardInput, qrCode, redirecting, polling, success, error };

// "PaymentState.selectMethod", ...
QString toString(PaymentState state);

}  // namespace qm
