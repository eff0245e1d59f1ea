#pragma once

#include "common/clock.h"

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace qm {

// Logs an exception that would otherwise be lost, naming where it came from (`label`, a
// string literal). Every catch-all that goes on without the exception reports it here.
void logEscaped(const char* label, std::exception_ptr exception);

// A one-shot broadcast awaitable: any number of coroutines await it, before or after it
// completes, and each gets a copy of the one outcome. Shared<T> is a handle: copies share
// one outcome, and a pending await keeps it alive. The first completion wins; later ones are
// ignored. Awaiters resume one after another inside the call that completes it; a Shared
// that is never completed never resumes (nor frees) its awaiters.
//
// The outcome should be a value that carries its own failure (Result<T>); an exception that
// escapes the task of run() is kept and thrown again to every awaiter.
template <typename T>
class Shared {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Shared() : m_state(std::make_shared<State>()) {}

    // Starts completing a new Shared from `task`; the task runs on even when no one awaits.
    static Shared run(QCoro::Task<T> task) {
        Shared shared;
        completeFrom(std::move(task), shared);
        return shared;
    }

    bool isDone() const { return m_state->outcome.index() != 0; }

    // Only once done; throws again what the task threw.
    const Value& value() const requires(!std::is_void_v<T>) { return m_state->get(); }
    void value() const requires std::is_void_v<T> { m_state->get(); }

    // A resumed awaiter may drop the last other handle, hence the local copy of the state.
    void complete(Value value) const { std::shared_ptr(m_state)->template finish<1>(std::move(value)); }
    void complete() const requires std::is_void_v<T> { std::shared_ptr(m_state)->template finish<1>(std::monostate{}); }
    // Answers false when it was already complete, so the caller can still report it.
    bool fail(std::exception_ptr exception) const {
        return std::shared_ptr(m_state)->template finish<2>(std::move(exception));
    }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<typename Shared::State> state;
            bool await_ready() const noexcept { return state->outcome.index() != 0; }
            void await_suspend(std::coroutine_handle<> waiting) { state->waiting.push_back(waiting); }
            T await_resume() const {
                if constexpr (std::is_void_v<T>) {
                    state->get();
                } else {
                    return state->get();
                }
            }
        };
        return Awaiter{m_state};
    }

private:
    struct State {
        std::variant<std::monostate, Value, std::exception_ptr> outcome;
        std::vector<std::coroutine_handle<>> waiting;

        const Value& get() const {
            if (const auto* exception = std::get_if<std::exception_ptr>(&outcome)) {
                std::rethrow_exception(*exception);
            }
            return std::get<1>(outcome);
        }

        // Index 1 holds the value, 2 the exception (Value may itself be std::monostate).
        template <std::size_t Index, typename V>
        bool finish(V&& result) {
            if (outcome.index() != 0) return false;
            outcome.template emplace<Index>(std::forward<V>(result));
            const auto waiters = std::exchange(waiting, {});
            for (auto waiter : waiters) waiter.resume();
            return true;
        }
    };

    static QCoro::Task<> completeFrom(QCoro::Task<T> task, Shared shared) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                shared.complete();
            } else {
                shared.complete(co_await task);
            }
        } catch (...) {
            shared.fail(std::current_exception());
        }
    }

    std::shared_ptr<State> m_state;
};

// Starts `task` without awaiting it. Every exception it throws is caught and logged with
// `label` (a string literal), so nothing escapes a detached coroutine.
template <typename T>
void detach(QCoro::Task<T> task, const char* label) {
    [](QCoro::Task<T> detached, const char* name) -> QCoro::Task<> {
        try {
            co_await detached;
        } catch (...) {
            logEscaped(name, std::current_exception());
        }
    }(std::move(task), label);
}

namespace detail {

template <typename Awaitable, typename Outcome>
QCoro::Task<> deliverTo(Awaitable awaited, Shared<std::shared_ptr<Outcome>> outcome) {
    try {
        if constexpr (std::is_same_v<Outcome, bool>) {
            co_await awaited;
            outcome.complete(std::make_shared<bool>(true));
        } else {
            outcome.complete(std::make_shared<Outcome>(co_await awaited));
        }
    } catch (...) {
        if (!outcome.fail(std::current_exception())) logEscaped("waitAtMost", std::current_exception());
    }
}

template <typename Outcome, typename Awaitable>
QCoro::Task<Outcome> waitAtMost(Awaitable awaited, Millis limit, Clock& clock) {
    // Behind a pointer: the one reader moves the outcome out instead of copying it (a long list).
    Shared<std::shared_ptr<Outcome>> outcome;
    deliverTo(std::move(awaited), outcome);
    const Timer deadline = clock.singleShot(limit, [outcome] { outcome.complete(std::make_shared<Outcome>()); });
    const auto delivered = co_await outcome;
    co_return std::move(*delivered);
}

}  // namespace detail

// The task's value when it ends within `limit`, else none; the task then runs on in the
// background and its late result is dropped.
template <typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<std::optional<T>> waitAtMost(QCoro::Task<T> task, Millis limit, Clock& clock = Clock::instance()) {
    return detail::waitAtMost<std::optional<T>>(std::move(task), limit, clock);
}

template <typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<std::optional<T>> waitAtMost(Shared<T> shared, Millis limit, Clock& clock = Clock::instance()) {
    return detail::waitAtMost<std::optional<T>>(std::move(shared), limit, clock);
}

// True when the task ended within `limit`.
inline QCoro::Task<bool> waitAtMost(QCoro::Task<> task, Millis limit, Clock& clock = Clock::instance()) {
    return detail::waitAtMost<bool>(std::move(task), limit, clock);
}

inline QCoro::Task<bool> waitAtMost(Shared<void> shared, Millis limit, Clock& clock = Clock::instance()) {
    return detail::waitAtMost<bool>(std::move(shared), limit, clock);
}

// Thrown into a call that resumes after the object it works for has gone (its window closed
// while it waited): it unwinds the waiting frames without running them on, and whoever
// awaits the call sees it as a failure.
class Abandoned : public std::exception {
public:
    const char* what() const noexcept override { return "abandoned: the object it worked for has gone"; }
};

// Awaits `task` for a coroutine of an object that can go while it waits, and throws
// Abandoned when `owner` (a QPointer or a LifeWatch of that object) no longer holds by the
// time the task ends, also when the task failed: the coroutine never resumes into the
// freed object, not even into its catch blocks.
template <typename Owner, typename T>
QCoro::Task<T> whileAlive(Owner owner, QCoro::Task<T> task) {
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            T answered = co_await task;
            value.emplace(std::move(answered));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!owner) throw Abandoned();
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) co_return std::move(*value);
}

// Runs the coroutine that `make` returns and keeps `make` alive until it ends: a lambda
// coroutine reads its captures from the lambda, which a caller that stops waiting would drop.
template <typename Make>
    requires(!std::is_void_v<typename decltype(std::declval<Make&>()())::value_type>)
auto runHolding(Make make) -> decltype(make()) {
    auto running = make();
    co_return co_await std::move(running);
}

}  // namespace qm
