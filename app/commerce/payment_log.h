#pragma once

#include "common/log.h"

#include <QString>

namespace qm {

// The payment's log lines, from the sheet, its calls and the store credit alike.
const Logger& paymentLog();

// A flag as the payment's log lines write it.
QString yesNo(bool value);

}  // namespace qm
