#pragma once

#include "common/clock.h"

#include <functional>
#include <optional>

namespace qm {

// The payment's status polling: a check falls due every 15 s, counted down each second for
// the sheet to show. The checks themselves are the sheet's; this only keeps the time.
class PaymentPoll {
public:
    static constexpr Millis kInterval{15'000};
    static constexpr Millis kTickPeriod{1'000};
    static constexpr int kLimit = 60;

    // `onCountdown` when the seconds shown change, `onDue` when a check falls due (after the
    // countdown has started again).
    PaymentPoll(std::function<void()> onCountdown, std::function<void()> onDue);

    // Starts counting afresh: no check made yet, the first due in 15 s.
    void start();
    void stop();
    // A new order: nothing counted, nothing due.
    void reset();
    // Counts a check that fell due; false once the limit is reached and no more are made.
    bool countCheck() { return ++m_count < kLimit; }

    bool isActive() const { return m_ticker.isActive(); }
    int count() const { return m_count; }
    int countdownSeconds() const { return m_countdownSeconds; }

private:
    void tick();
    void restartCountdown();

    std::function<void()> m_onCountdown;
    std::function<void()> m_onDue;
    Timer m_ticker;
    int m_count = 0;
    int m_countdownSeconds = 0;
    std::optional<Millis> m_deadline;
};

}  // namespace qm
