/*
 * Implements timers and sleeps once, on top of two interchangeable time sources. Clock::arm()
 * builds a state that the returned handle owns and passes it to the concrete clock's schedule();
 * when it falls due, both clocks run it through fire(). RealClock backs each state with a QTimer,
 * while VirtualClock keeps the states in a list that advance() works through. Cancelling a handle
 * marks the state inactive and has the clock drop it through unschedule().
 */
#include "common/clock.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <vector>

namespace qm {

struct Timer::State {
    Clock* clock = nullptr;
    Millis delay{0};
    bool repeating = false;
    bool active = true;
    std::function<void()> callback;
    // RealClock: the Qt timer, owned here and deleted through the event loop.
    QTimer* qtimer = nullptr;
    // VirtualClock: when it is due and its place among timers due at the same time.
    std::int64_t dueMs = 0;
    std::uint64_t sequence = 0;
};

namespace {

// Not owned; null selects the real clock.
std::atomic<Clock*> g_installed{nullptr};

// A single shot is spent before its callback runs, and the callback runs from a copy, so
// it may destroy its own Timer handle, cancel it or arm new timers.
void fire(const std::shared_ptr<Timer::State>& state) {
    if (!state->active) return;
    if (state->repeating) {
        auto callback = state->callback;
        callback();
        return;
    }
    // Cleared before the call, so isActive() is already false inside the callback and a cancel()
    // from there returns early.
    state->active = false;
    auto callback = std::exchange(state->callback, nullptr);
    callback();
}

}  // namespace

Timer::Timer(std::shared_ptr<State> state) : m_state(std::move(state)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        // Dropping the old pointer alone would not stop its timer: VirtualClock's list holds its
        // own reference and would still fire it.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

Timer::~Timer() { cancel(); }

void Timer::cancel() {
    if (!m_state) return;
    // The handle is emptied first, so a repeated cancel does nothing, and the local reference
    // keeps the state alive while the clock lets go of it.
    const auto state = std::exchange(m_state, nullptr);
    if (!state->active) return;
    state->active = false;
    if (state->clock) state->clock->unschedule(*state);
    state->callback = nullptr;
}

bool Timer::isActive() const { return m_state && m_state->active; }

Timer Clock::arm(Millis delay, bool repeating, std::function<void()> callback) {
    auto state = std::make_shared<Timer::State>();
    state->clock = this;
    // With a repeat interval of 0, VirtualClock::advance() would find the same timer due forever.
    // Negative delays are raised too.
    state->delay = repeating ? std::max(delay, Millis(1)) : std::max(delay, Millis(0));
    state->repeating = repeating;
    state->callback = std::move(callback);
    schedule(state);
    return Timer(std::move(state));
}

Timer Clock::singleShot(Millis delay, std::function<void()> callback) {
    return arm(delay, false, std::move(callback));
}

Timer Clock::repeating(Millis interval, std::function<void()> callback) {
    return arm(interval, true, std::move(callback));
}

QCoro::Task<> Clock::sleep(Millis delay) {
    struct Awaiter {
        Clock& clock;
        Millis delay;
        // Lives in the suspended coroutine's frame, so destroying that frame cancels the timer and
        // the dead handle is never resumed.
        Timer timer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) {
            timer = clock.singleShot(delay, [waiting] { waiting.resume(); });
        }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{*this, delay, {}};
}

Clock& Clock::instance() {
    if (auto* installed = g_installed.load(std::memory_order_acquire)) return *installed;
    // Never destroyed: timers armed during shut-down must not meet a dead clock.
    static auto* real = new RealClock;
    return *real;
}

// The release store pairs with the acquire load in instance(): a thread that sees the pointer also
// sees the clock fully constructed.
void Clock::setInstance(Clock* clock) { g_installed.store(clock, std::memory_order_release); }

std::int64_t RealClock::nowUtcMs() const { return QDateTime::currentMSecsSinceEpoch(); }

Millis RealClock::monotonic() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

void RealClock::schedule(const std::shared_ptr<Timer::State>& state) {
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!state->repeating);
    timer->setInterval(state->delay);
    // A weak reference, so the connection does not prolong the state's life and a timeout without
    // a live state does nothing.
    QObject::connect(timer, &QTimer::timeout, timer, [weak = std::weak_ptr(state)] {
        const auto current = weak.lock();
        if (!current || !current->active) return;
        if (!current->repeating) {
            // Released here because fire() leaves the state inactive, and cancel() then returns
            // before it reaches unschedule().
            current->qtimer->deleteLater();
            current->qtimer = nullptr;
        }
        fire(current);
    });
    state->qtimer = timer;
    timer->start();
}

void RealClock::unschedule(Timer::State& state) {
    if (!state.qtimer) return;
    // deleteLater: the timer may be the one whose timeout is running right now.
    state.qtimer->stop();
    state.qtimer->deleteLater();
    state.qtimer = nullptr;
}

struct VirtualClock::Impl {
    std::int64_t monotonicMs = 0;
    std::int64_t wallOffsetMs = 0;
    std::uint64_t nextSequence = 0;
    std::vector<std::shared_ptr<Timer::State>> armed;

    std::shared_ptr<Timer::State> nextDue(std::int64_t until) const {
        std::shared_ptr<Timer::State> best;
        for (const auto& state : armed) {
            // A timer due exactly at `until` still counts as due.
            if (state->dueMs > until) continue;
            if (!best || state->dueMs < best->dueMs ||
                (state->dueMs == best->dueMs && state->sequence < best->sequence)) {
                best = state;
            }
        }
        return best;
    }
};

VirtualClock::VirtualClock(std::int64_t startUtcMs) : d(std::make_unique<Impl>()) {
    d->wallOffsetMs = startUtcMs;
}

VirtualClock::~VirtualClock() {
    // Handles may outlive the clock; once their states are inactive, a later cancel() returns
    // without calling into it.
    for (const auto& state : d->armed) {
        state->active = false;
        state->clock = nullptr;
        state->callback = nullptr;
    }
    Clock* self = this;
    // Uninstalls this clock only if it is the installed one; another clock installed since then
    // stays.
    g_installed.compare_exchange_strong(self, nullptr);
}

std::int64_t VirtualClock::nowUtcMs() const { return d->monotonicMs + d->wallOffsetMs; }

Millis VirtualClock::monotonic() const { return Millis(d->monotonicMs); }

void VirtualClock::advance(Millis by) {
    const std::int64_t target = d->monotonicMs + std::max<std::int64_t>(by.count(), 0);
    // Searched afresh after each callback, which may have armed or cancelled timers. From 0,
    // advance(25) fires a 10 ms repeating timer at 10 and 20, leaving it due at 30.
    while (auto state = d->nextDue(target)) {
        d->monotonicMs = std::max(d->monotonicMs, state->dueMs);
        if (state->repeating) {
            // Rearmed before firing, so the callback can cancel it, and counted from the due time,
            // so the interval does not drift. The new sequence number puts it behind timers
            // already waiting for the same moment.
            state->dueMs += state->delay.count();
            state->sequence = d->nextSequence++;
        } else {
            std::erase(d->armed, state);
        }
        fire(state);
    }
    d->monotonicMs = target;
}

// Only the offset changes, so due times, which are monotonic, stay put: at monotonic 5000, setting
// 9000 stores an offset of 4000.
void VirtualClock::setNowUtcMs(std::int64_t utcMs) { d->wallOffsetMs = utcMs - d->monotonicMs; }

std::size_t VirtualClock::pendingTimers() const { return d->armed.size(); }

void VirtualClock::schedule(const std::shared_ptr<Timer::State>& state) {
    state->dueMs = d->monotonicMs + state->delay.count();
    state->sequence = d->nextSequence++;
    d->armed.push_back(state);
}

void VirtualClock::unschedule(Timer::State& state) {
    std::erase_if(d->armed, [&](const auto& armed) { return armed.get() == &state; });
}

}  // namespace qm
