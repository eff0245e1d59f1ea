/*
 * Each start announces 60 at once, then 59 down to 0 by the second; the tick after that emits
 * nothing.
 */
#include "app/account/resend_countdown.h"

namespace qm {

void ResendCountdown::start() {
    m_seconds = kSeconds;
    m_timer = Clock::instance().repeating(Millis(1000), [this] { tick(); });
    Q_EMIT changed(m_seconds);
}

void ResendCountdown::tick() {
    if (m_seconds < 1) {
        m_timer.cancel();
        return;
    }
    --m_seconds;
    Q_EMIT changed(m_seconds);
}

}  // namespace qm
