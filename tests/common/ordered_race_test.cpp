/*
 * Checks a race between coroutines in which the place in the list, not speed alone, decides the
 * winner. Each row describes entrants by delay and outcome, and the test turns them into
 * coroutines that sleep on a virtual clock. It then advances that clock one millisecond at a time
 * until a result is stored, so both the winner and the moment of decision can be compared exactly.
 * A separate test covers an entrant that throws.
 */
#include "common/log.h"
#include "common/ordered_race.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;
using qm::Millis;

namespace {

struct Entrant {
    Millis after;
    bool succeeds;
};

struct RaceCase {
    const char* name;
    std::vector<Entrant> entrants;
    // How long to wait for entrants listed earlier once a first success is in. None means waiting
    // until they finish.
    std::optional<Millis> grace;
    // An index into entrants, or none if nobody succeeds.
    std::optional<int> winner;
    Millis decidedAt;
};

// With a success at 10 ms and a grace of 20 ms, the race ends at 30 ms at the latest. A success at
// 15 ms does not move that end, but wins if it is listed earlier; one at 50 ms comes too late.
const RaceCase kRaces[] = {
    {"EarliestListedSuccessWins", {{30ms, true}, {10ms, true}}, std::nullopt, 0, 30ms},
    {"ALaterSuccessWaitsForAnEarlierFailure", {{30ms, false}, {10ms, true}}, std::nullopt, 1, 30ms},
    {"NothingEarlierRunningDecidesAtOnce", {{10ms, true}, {50ms, true}}, std::nullopt, 0, 10ms},
    {"EveryFailureEndsWithNone", {{10ms, false}, {20ms, false}}, std::nullopt, std::nullopt, 20ms},
    {"WithoutGraceASlowEarlierEntrantIsAwaited", {{150ms, true}, {10ms, true}}, std::nullopt, 0, 150ms},
    {"GraceLetsALaterSuccessWinOverASlowEarlierOne", {{150ms, true}, {10ms, true}}, 20ms, 1, 30ms},
    {"AnEarlierSuccessWithinTheGraceWins", {{25ms, true}, {10ms, true}}, 20ms, 0, 25ms},
    {"GraceRunsFromTheFirstSuccessOnly", {{150ms, true}, {50ms, true}, {10ms, true}}, 20ms, 2, 30ms},
    {"AfterTheGraceTheEarliestSuccessSoFarWins", {{150ms, true}, {15ms, true}, {10ms, true}}, 20ms, 1, 30ms},
    {"NoEntrants", {}, std::nullopt, std::nullopt, 0ms},
};

class OrderedRaceTest : public testing::TestWithParam<RaceCase> {
protected:
    OrderedRaceTest() { qm::Clock::setInstance(&clock); }
    ~OrderedRaceTest() override { qm::Clock::setInstance(nullptr); }

    qm::VirtualClock clock;
};

// The entrant is taken by value, so the coroutine keeps its own copy across the sleep.
QCoro::Task<std::optional<int>> entrant(qm::Clock& clock, Entrant e, int value) {
    co_await clock.sleep(e.after);
    if (!e.succeeds) co_return std::nullopt;
    co_return value;
}

// The outer optional tells whether the race has ended, the inner one whether it had a winner. The
// outcome is held by reference and must outlive the task.
QCoro::Task<> runRace(QCoro::Task<std::optional<qm::RaceWinner<int>>> race, std::optional<std::optional<int>>& outcome) {
    const auto winner = co_await race;
    outcome = winner ? std::optional(winner->value) : std::nullopt;
}

TEST_P(OrderedRaceTest, PicksTheEarliestListedSuccess) {
    const RaceCase& c = GetParam();
    std::vector<QCoro::Task<std::optional<int>>> entrants;
    // Values start at 100, so a returned value cannot be mistaken for an index.
    for (std::size_t i = 0; i < c.entrants.size(); ++i) entrants.push_back(entrant(clock, c.entrants[i], 100 + int(i)));
    std::optional<std::optional<int>> outcome;
    auto race = qm::raceInOrder(std::move(entrants), c.grace, clock);
    auto watching = runRace(std::move(race), outcome);
    Millis elapsed = 0ms;
    // The limit of 500 ms keeps an undecided race from looping forever.
    while (!outcome && elapsed < 500ms) {
        clock.advance(1ms);
        elapsed += 1ms;
    }
    ASSERT_TRUE(outcome) << "undecided";
    EXPECT_EQ(*outcome, c.winner ? std::optional(100 + *c.winner) : std::nullopt);
    if (!c.entrants.empty()) {
        EXPECT_EQ(elapsed, c.decidedAt);
    }
    // Only the losers still running keep a timer: the grace timer ended with the race.
    const auto running = std::count_if(c.entrants.begin(), c.entrants.end(), [&](const Entrant& e) { return e.after > elapsed; });
    // If 150 ms and 10 ms race with a grace of 20 ms, the end comes at 30 ms and one timer is
    // left, that of the slow entrant.
    EXPECT_EQ(clock.pendingTimers(), std::size_t(running));
}

INSTANTIATE_TEST_SUITE_P(Races, OrderedRaceTest, testing::ValuesIn(kRaces), [](const auto& info) { return std::string(info.param.name); });

QCoro::Task<std::optional<int>> throwing() {
    throw std::runtime_error("broken entrant");
    // Never reached, but it makes this function a coroutine, so the exception is kept in the task
    // instead of escaping where the list is built.
    co_return std::nullopt;
}

TEST(OrderedRaceFailures, AThrowingEntrantIsLoggedAndCountsAsAFailure) {
    qm::VirtualClock clock;
    qm::log::Capture capture;
    std::vector<QCoro::Task<std::optional<int>>> entrants;
    entrants.push_back(throwing());
    entrants.push_back(entrant(clock, {5ms, true}, 7));
    std::optional<std::optional<int>> outcome;
    auto race = qm::raceInOrder(std::move(entrants), std::nullopt, clock);
    auto running = runRace(std::move(race), outcome);
    clock.advance(5ms);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, 7);
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("[async] raceInOrder failed: broken entrant")));
}

}  // namespace
