#pragma once

#include "common/clock.h"

#include <QString>

namespace qm {

// Lets the action named `key` through at most once per `interval`, measured from the
// last accepted tap: a rejected tap never prolongs the wait. Keys are process-wide and
// independent of each other.
bool tapGuard(const QString& key, Millis interval = Millis(500));

}  // namespace qm
