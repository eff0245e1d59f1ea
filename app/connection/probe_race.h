#pragma once

#include "app/connection/cancel_token.h"
#include "common/async.h"
#include "common/clock.h"
#include "common/result.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

enum class RaceFailure { None, Timeout, Aborted, Error };

template <typename T>
struct RaceOutcome {
    RaceFailure failure = RaceFailure::None;
    std::optional<T> value;  // set only when failure is None
};

namespace detail {

template <typename T>
QCoro::Task<> deliverRace(QCoro::Task<Result<T>> operation, Shared<RaceOutcome<T>> slot,
                          std::function<void(T)> disposeLate) {
    std::optional<Result<T>> result;
    try {
        result.emplace(co_await operation);
    } catch (...) {
        logEscaped("raceWithTimeout", std::current_exception());
        result.emplace(Error::other(QStringLiteral("operation failed")));
    }
    if (!result->has_value()) {
        slot.complete(RaceOutcome<T>{RaceFailure::Error, std::nullopt});
        co_return;
    }
    if (!slot.isDone()) {
        slot.complete(RaceOutcome<T>{RaceFailure::None, std::move(**result)});
    } else if (disposeLate) {
        // The race was decided without it: a socket that connected too late is closed here.
        try {
            disposeLate(std::move(**result));
        } catch (...) {
            logEscaped("raceWithTimeout disposeLate", std::current_exception());
        }
    }
}

}  // namespace detail

// Races `operation` against an optional time-out and the cancellation of `abort` (null: none).
// The first to finish decides; the timer and the abort registration end with the race, and a
// value that arrives after it went to `disposeLate`.
template <typename T>
QCoro::Task<RaceOutcome<T>> raceWithTimeout(QCoro::Task<Result<T>> operation, std::optional<Millis> timeout,
                                            std::shared_ptr<CancelToken> abort,
                                            std::function<void(T)> disposeLate = {}) {
    Shared<RaceOutcome<T>> slot;
    detach(detail::deliverRace(std::move(operation), slot, std::move(disposeLate)), "raceWithTimeout");
    Timer timer;
    if (timeout && !slot.isDone()) {
        timer = Clock::instance().singleShot(*timeout, [slot] { slot.complete(RaceOutcome<T>{RaceFailure::Timeout, {}}); });
    }
    CancelToken::CallbackId abortId = 0;
    if (abort && !slot.isDone()) {
        abortId = abort->onCancel([slot] { slot.complete(RaceOutcome<T>{RaceFailure::Aborted, {}}); });
    }
    auto outcome = co_await slot;
    timer.cancel();
    if (abort) abort->removeCancelCallback(abortId);
    co_return outcome;
}

}  // namespace qm
