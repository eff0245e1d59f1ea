#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace qm {

using Millis = std::chrono::milliseconds;

class Clock;

// A pending single or repeating timer. Destroying or cancelling the handle stops it,
// so a page that owns its timers cannot be called back after it is gone.
class Timer {
public:
    Timer() = default;
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&&) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void cancel();
    bool isActive() const;

    // Opaque to callers; the clocks keep their bookkeeping in it.
    struct State;

private:
    friend class Clock;
    explicit Timer(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

// The one source of time: wall time, monotonic time, sleeps and timers. Production code
// uses Clock::instance(); tests install a VirtualClock and advance it.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since 1970-01-01 UTC.
    virtual std::int64_t nowUtcMs() const = 0;
    // Monotonic time since an arbitrary origin; only differences mean anything.
    virtual Millis monotonic() const = 0;

    // Keep the handle: dropping it cancels the timer.
    [[nodiscard]] Timer singleShot(Millis delay, std::function<void()> callback);
    // An interval under 1 ms counts as 1 ms, so a repeating timer always lets time move.
    [[nodiscard]] Timer repeating(Millis interval, std::function<void()> callback);
    QCoro::Task<> sleep(Millis delay);

    static Clock& instance();
    // Installs a clock for the process (tests); nullptr restores the real one.
    static void setInstance(Clock* clock);

protected:
    // Arms `state` to fire after its delay (then every interval when repeating).
    virtual void schedule(const std::shared_ptr<Timer::State>& state) = 0;
    virtual void unschedule(Timer::State& state) = 0;

private:
    friend class Timer;
    Timer arm(Millis delay, bool repeating, std::function<void()> callback);
};

// Timers run on the event loop of the thread that arms them.
class RealClock final : public Clock {
public:
    std::int64_t nowUtcMs() const override;
    Millis monotonic() const override;

protected:
    void schedule(const std::shared_ptr<Timer::State>& state) override;
    void unschedule(Timer::State& state) override;
};

// Time stands still until advance(): due timers then fire in order of their due time
// (ties in order of arming), and `now` moves to each one's due time as it fires.
// Timers armed by a callback fire within the same advance when they fall due in it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t startUtcMs = 1'700'000'000'000);
    ~VirtualClock() override;

    std::int64_t nowUtcMs() const override;
    Millis monotonic() const override;

    void advance(Millis by);
    void setNowUtcMs(std::int64_t utcMs);  // moves wall time only, as a user changing the clock does
    std::size_t pendingTimers() const;

protected:
    void schedule(const std::shared_ptr<Timer::State>& state) override;
    void unschedule(Timer::State& state) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace qm
