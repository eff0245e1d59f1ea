#pragma once

#include "common/async.h"
#include "common/clock.h"

#include <QCoroTask>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

template <typename T>
struct RaceWinner {
    int index = 0;
    T value;
};

namespace detail {

template <typename T>
struct OrderedRace : std::enable_shared_from_this<OrderedRace<T>> {
    std::vector<bool> done;
    std::vector<std::optional<T>> values;
    std::optional<Millis> grace;
    Clock* clock = nullptr;
    bool graceOver = false;
    Timer graceTimer;
    Shared<std::optional<RaceWinner<T>>> winner;

    void decide() {
        if (winner.isDone()) return;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!values[i]) continue;
            const bool earlierRunning = std::find(done.begin(), done.begin() + i, false) != done.begin() + i;
            if (!earlierRunning || graceOver) return winner.complete(RaceWinner<T>{int(i), *values[i]});
            if (grace && !graceTimer.isActive()) {
                graceTimer = clock->singleShot(*grace, [weak = this->weak_from_this()] {
                    if (const auto race = weak.lock()) {
                        race->graceOver = true;
                        race->decide();
                    }
                });
            }
            return;
        }
        if (std::find(done.begin(), done.end(), false) == done.end()) winner.complete(std::nullopt);
    }
};

template <typename T>
QCoro::Task<> runEntrant(std::shared_ptr<OrderedRace<T>> race, std::size_t index, QCoro::Task<std::optional<T>> entrant) {
    std::optional<T> value;
    try {
        value = co_await entrant;
    } catch (...) {
        logEscaped("raceInOrder", std::current_exception());
    }
    race->values[index] = std::move(value);
    race->done[index] = true;
    race->decide();
}

}  // namespace detail

// Runs the entrants side by side; an entrant succeeds with a value or fails with none. The
// earliest-listed success wins: a later one waits for the earlier entrants still running,
// for as long as they run, or (with a `grace`) at most that long after the first success
// arrived; then the earliest success so far wins. None when every entrant failed.
template <typename T>
QCoro::Task<std::optional<RaceWinner<T>>> raceInOrder(std::vector<QCoro::Task<std::optional<T>>> entrants,
                                                      std::optional<Millis> grace = std::nullopt,
                                                      Clock& clock = Clock::instance()) {
    if (entrants.empty()) co_return std::nullopt;
    auto race = std::make_shared<detail::OrderedRace<T>>();
    race->done.assign(entrants.size(), false);
    race->values.resize(entrants.size());
    race->grace = grace;
    race->clock = &clock;
    const auto winner = race->winner;
    for (std::size_t i = 0; i < entrants.size(); ++i) {
        detach(detail::runEntrant<T>(race, i, std::move(entrants[i])), "raceInOrder");
    }
    auto outcome = co_await winner;
    race->graceTimer.cancel();
    co_return outcome;
}

}  // namespace qm
