#include "app/kit/glue/tap_guard.h"

#include <QHash>

namespace qm {

bool tapGuard(const QString& key, Millis interval) {
    // Monotonic time, so that a wall clock set back cannot lock a button for that long.
    static QHash<QString, Millis> lastAccepted;
    const Millis now = Clock::instance().monotonic();
    const auto found = lastAccepted.constFind(key);
    if (found != lastAccepted.constEnd() && now - *found < interval) return false;
    lastAccepted.insert(key, now);
    return true;
}

}  // namespace qm
