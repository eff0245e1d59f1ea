/*
 * Measures the time between status checks against a monotonic deadline, with a ticker that merely
 * looks at it.
 */
#include "app/commerce/payment_poll.h"

#include <utility>

namespace qm {

PaymentPoll::PaymentPoll(std::function<void()> onCountdown, std::function<void()> onDue)
    : m_onCountdown(std::move(onCountdown)), m_onDue(std::move(onDue)) {}

void PaymentPoll::restartCountdown() {
    m_deadline = Clock::instance().monotonic() + kInterval;
    m_countdownSeconds = static_cast<int>(kInterval.count() / 1000);
}

void PaymentPoll::start() {
    m_count = 0;
    m_ticker.cancel();
    restartCountdown();
    m_ticker = Clock::instance().repeating(kTickPeriod, [this] { tick(); });
}

void PaymentPoll::stop() {
    m_ticker.cancel();
    m_deadline.reset();
}

void PaymentPoll::reset() {
    m_count = 0;
    m_countdownSeconds = 0;
    m_deadline.reset();
}

void PaymentPoll::tick() {
    // After stop() or reset() there is no deadline, so a tick does nothing.
    if (!m_deadline) return;
    // Whole seconds, rounded down: 13,997 ms left shows 13, and 900 ms left gives 0, which makes
    // the check due.
    const auto seconds = static_cast<int>((*m_deadline - Clock::instance().monotonic()).count() / 1000);
    if (seconds > 0) {
        if (std::exchange(m_countdownSeconds, seconds) != seconds) m_onCountdown();
        return;
    }
    restartCountdown();
    m_onCountdown();
    m_onDue();
}

}  // namespace qm
