/*
 * Creates the one payment logger on its first use and spells out flags for its lines.
 */
#include "app/commerce/payment_log.h"

namespace qm {

const Logger& paymentLog() {
    static const Logger log(QStringLiteral("[Payment] "));
    return log;
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace qm
