/*
 * Tests the coroutine helpers on a virtual clock, so that time passes only when a test advances
 * it. Tasks start running when they are called: a test starts one, advances the clock to resume
 * it, then reads the result, the log or the number of pending timers. The groups cover exceptions
 * leaving a detached task, one result shared by several awaiters, waits with a limit, and waits
 * tied to an owner's life. Many coroutines here are lambdas that take their state as parameters,
 * because a closure may die before its coroutine does.
 */
#include "common/async.h"
#include "common/liveness.h"
#include "common/log.h"
#include "common/result.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using qm::Millis;

namespace {

// Installs the clock for the whole process, so helpers that are given no clock use it as well. The
// destructor removes it before the member itself is destroyed.
class AsyncTest : public testing::Test {
protected:
    AsyncTest() { qm::Clock::setInstance(&clock); }
    ~AsyncTest() override { qm::Clock::setInstance(nullptr); }

    qm::VirtualClock clock;
};

// A zero delay skips the sleep, so the task is already finished when the call returns; a sleep
// would leave it pending until the next advance.
QCoro::Task<int> valueAfter(qm::Clock& clock, Millis delay, int value) {
    if (delay > 0ms) co_await clock.sleep(delay);
    co_return value;
}

// The `co_await` makes this a coroutine even when the delay is zero, so the exception is kept in
// the task and does not leave the call itself.
QCoro::Task<int> throwAfter(qm::Clock& clock, Millis delay, std::exception_ptr error) {
    if (delay > 0ms) co_await clock.sleep(delay);
    std::rethrow_exception(error);
}

// --- detach -------------------------------------------------------------------------------

struct DetachCase {
    const char* name;
    Millis delay;
    std::exception_ptr error;
    QStringList lines;
};

// Covers a throw before the first suspension, a throw after resuming, and a thrown int, which has
// no what() and is logged as "unknown exception".
const DetachCase kDetachCases[] = {
    {"NoFailureLogsNothing", 10ms, nullptr, {}},
    {"ThrowBeforeFirstSuspend", 0ms, std::make_exception_ptr(std::runtime_error("boom")),
     {"[async] zone failed: boom"}},
    {"ThrowAfterResuming", 10ms, std::make_exception_ptr(std::runtime_error("late boom")),
     {"[async] zone failed: late boom"}},
    {"NonStandardException", 10ms, std::make_exception_ptr(42), {"[async] zone failed: unknown exception"}},
};

// AsyncTest is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class DetachTest : public AsyncTest, public testing::WithParamInterface<DetachCase> {};

TEST_P(DetachTest, LogsEveryEscapingExceptionWithItsLabel) {
    const auto& c = GetParam();
    qm::log::Capture capture;
    bool finished = false;
    // The case is taken by value, so the coroutine frame has its own copy after the sleep.
    auto work = [](qm::Clock& clk, DetachCase param, bool& done) -> QCoro::Task<> {
        if (param.delay > 0ms) co_await clk.sleep(param.delay);
        if (param.error) std::rethrow_exception(param.error);
        done = true;
    };
    qm::detach(work(clock, c, finished), "zone");
    clock.advance(c.delay);
    EXPECT_EQ(capture.lines(), c.lines);
    // `done` is set after the throw point, so it is true exactly for the case without an error.
    EXPECT_EQ(finished, c.error == nullptr);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, DetachTest, testing::ValuesIn(kDetachCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A call abandoned because its window closed is expected; a real failure stays an error.
TEST_F(AsyncTest, AnAbandonedCallIsLoggedAsInformationAndAFailureAsAnError) {
    qm::log::Capture capture;
    // Abandoned is logged at Info and other exceptions at Error. For the first entry only the
    // level is compared, for the second the text as well.
    qm::logEscaped("claim", std::make_exception_ptr(qm::Abandoned()));
    qm::logEscaped("claim", std::make_exception_ptr(std::runtime_error("boom")));
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].level, qm::log::Level::Info);
    EXPECT_EQ(entries[1], (qm::log::Entry{qm::log::Level::Error, QStringLiteral("[async] claim failed: boom")}));
}

// --- Shared ---------------------------------------------------------------------------------

QCoro::Task<> collect(qm::Shared<int> shared, QList<int>& into) { into << co_await shared; }

TEST_F(AsyncTest, SharedBroadcastsToAwaitersBeforeAndAfterCompletion) {
    const auto shared = qm::Shared<int>::run(valueAfter(clock, 50ms, 7));
    QList<int> got;
    collect(shared, got);
    collect(shared, got);
    EXPECT_FALSE(shared.isDone());
    EXPECT_TRUE(got.isEmpty());
    clock.advance(50ms);
    EXPECT_EQ(got, (QList<int>{7, 7}));
    // This awaiter comes after completion and gets its 7 at once, with no further advance of the
    // clock.
    collect(shared, got);
    EXPECT_EQ(got, (QList<int>{7, 7, 7}));
    ASSERT_TRUE(shared.isDone());
    EXPECT_EQ(shared.value(), 7);
}

TEST_F(AsyncTest, SharedKeepsTheFirstCompletion) {
    qm::Shared<qm::Result<QString>> shared;
    QList<QString> got;
    auto await = [](qm::Shared<qm::Result<QString>> s, QList<QString>& into) -> QCoro::Task<> {
        const auto r = co_await s;
        into << (r ? *r : r.error().message);
    };
    await(shared, got);
    shared.complete(qm::Error::timeout(QStringLiteral("first")));
    // The second completion is ignored: the coroutine already waiting and the one that comes later
    // both see "first".
    shared.complete(QStringLiteral("second"));
    await(shared, got);
    EXPECT_EQ(got, (QStringList{"first", "first"}));
}

// The stored exception is not used up by the first awaiter: one waiting at the time, one arriving
// later and a direct call to value() all get it.
TEST_F(AsyncTest, SharedRethrowsTheTasksExceptionToEveryAwaiter) {
    const auto shared = qm::Shared<int>::run(throwAfter(clock, 10ms, std::make_exception_ptr(std::runtime_error("x"))));
    int caught = 0;
    auto await = [](qm::Shared<int> s, int& count) -> QCoro::Task<> {
        try {
            co_await s;
        } catch (const std::runtime_error&) {
            ++count;
        }
    };
    await(shared, caught);
    clock.advance(10ms);
    await(shared, caught);
    EXPECT_EQ(caught, 2);
    EXPECT_THROW(shared.value(), std::runtime_error);
}

TEST_F(AsyncTest, SharedOutlivesItsOwnerWhileAwaited) {
    auto owner = std::make_optional<qm::Shared<void>>();
    int resumed = 0;
    auto await = [](qm::Shared<void> s, std::optional<qm::Shared<void>>& holder, int& count) -> QCoro::Task<> {
        co_await s;
        holder.reset();  // the owner lets go while others still wait to resume
        ++count;
    };
    await(*owner, owner, resumed);
    await(*owner, owner, resumed);
    // A copy refers to the same shared state, so completing it wakes both coroutines although
    // `owner` has been emptied by then. Their own `s` parameters keep the state alive as well.
    const auto completer = *owner;
    owner.reset();
    completer.complete();
    EXPECT_EQ(resumed, 2);
}

// --- waitAtMost -----------------------------------------------------------------------------

struct WaitCase {
    const char* name;
    Millis taskTakes;
    Millis limit;
    std::optional<int> expected;
};

// A task ending exactly at the limit still counts: with 100 ms for both, the answer is 7. A task
// already finished is accepted even with a limit of zero.
const WaitCase kWaitCases[] = {
    {"FinishesInTime", 50ms, 100ms, 7},
    {"AlreadyFinished", 0ms, 100ms, 7},
    {"TooSlow", 150ms, 100ms, std::nullopt},
    {"FinishingAtTheLimitCounts", 100ms, 100ms, 7},
    {"ZeroLimitStillTakesAFinishedTask", 0ms, 0ms, 7},
};

class WaitAtMostTest : public AsyncTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(WaitAtMostTest, AnswersTheValueOrNoneAtTheLimit) {
    const auto& c = GetParam();
    // The task is an argument, so its sleep is armed before waitAtMost starts. VirtualClock fires
    // timers due at the same moment in arming order, which matters for the tie at 100 ms.
    auto waiting = qm::waitAtMost(valueAfter(clock, c.taskTakes, 7), c.limit, clock);
    clock.advance(c.limit);
    ASSERT_TRUE(waiting.isReady());
    EXPECT_EQ(QCoro::waitFor(waiting), c.expected);
    // In the "TooSlow" case the task still has 50 ms to go here. After this advance neither its
    // sleep nor a timer for the limit may be left over.
    clock.advance(1s);  // a late finish is dropped without harm
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, WaitAtMostTest, testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No clock is passed, so the fixture's installed one measures the limit. A wait on a value answers
// an optional, a wait on void answers a bool that is true when the work ended in time.
TEST_F(AsyncTest, WaitAtMostUsesTheInstalledClockAndTakesSharedAndVoid) {
    const auto shared = qm::Shared<int>::run(valueAfter(clock, 30ms, 5));
    auto onShared = qm::waitAtMost(shared, 20ms);
    auto onVoid = qm::waitAtMost(clock.sleep(10ms), 20ms);
    const qm::Shared<void> late;
    auto onSharedVoid = qm::waitAtMost(late, 20ms);
    clock.advance(20ms);
    EXPECT_EQ(QCoro::waitFor(onShared), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(onVoid));
    EXPECT_FALSE(QCoro::waitFor(onSharedVoid));
    // Completing after the limit must do no harm. The shared task also runs on after its wait gave
    // up: it needs 30 ms, and the 20 + 10 ms advanced here let it deliver its 5.
    late.complete();
    clock.advance(10ms);
    EXPECT_EQ(shared.value(), 5);
}

// A long list came out of the wait as a copy of itself; a value that cannot be copied shows it.
TEST_F(AsyncTest, WaitAtMostMovesTheValueOutRatherThanCopyingIt) {
    // unique_ptr cannot be copied, so a copy anywhere along the way would stop this test from
    // compiling.
    const auto make = []() -> QCoro::Task<std::unique_ptr<int>> { co_return std::make_unique<int>(7); };
    auto waiting = qm::waitAtMost(make(), 10ms, clock);
    const auto value = QCoro::waitFor(waiting);
    // Two separate conditions: the wait answered in time, and the pointer inside is not null.
    ASSERT_TRUE(value && *value);
    EXPECT_EQ(**value, 7);
}

TEST_F(AsyncTest, RunHoldingKeepsTheClosureOfACoroutineThatOutlivesTheWait) {
    auto seen = std::make_shared<QString>();
    // The coroutine reads `this`, `seen` and `text` through the closure, not from its own frame.
    // The closure must therefore live until the coroutine ends, which is why it is moved into
    // runHolding.
    std::function<QCoro::Task<int>()> make = [this, seen, text = QStringLiteral("still here")]() -> QCoro::Task<int> {
        co_await clock.sleep(50ms);
        *seen = text;
        co_return 1;
    };
    auto running = qm::runHolding(std::move(make));
    auto waiting = qm::waitAtMost(std::move(running), 10ms);
    clock.advance(10ms);
    EXPECT_EQ(QCoro::waitFor(waiting), std::nullopt);
    // The wait ended at 10 ms; the coroutine wakes at 50 ms, within this advance, and reads `text`
    // from the closure long after the caller gave its function away.
    clock.advance(50ms);
    EXPECT_EQ(*seen, QStringLiteral("still here"));
}

// --- whileAlive ---------------------------------------------------------------------------

struct AliveCase {
    const char* name;
    bool ownerGoes;
    bool taskFails;
    const char* outcome;
};

// Once the owner is gone, the outcome is "abandoned" whether the task brought a value or failed;
// the "refused" error does not come through.
const AliveCase kAliveCases[] = {
    {"OwnerStaysValuePasses", false, false, "7"},
    {"OwnerStaysFailurePasses", false, true, "refused"},
    {"OwnerGoneValueIsAbandoned", true, false, "abandoned"},
    {"OwnerGoneFailureIsAbandoned", true, true, "abandoned"},
};

// Turns the three possible endings into text so that one table column can hold them. Handlers are
// tried in order, so Abandoned stands before the general one.
QCoro::Task<QString> outcomeOf(QCoro::Task<int> task) {
    try {
        const int value = co_await std::move(task);
        co_return QString::number(value);
    } catch (const qm::Abandoned&) {
        co_return QStringLiteral("abandoned");
    } catch (const std::exception& failure) {
        co_return QString::fromUtf8(failure.what());
    }
}

class WhileAliveTest : public AsyncTest, public testing::WithParamInterface<AliveCase> {};

TEST_P(WhileAliveTest, ThrowsAbandonedOnlyWhenTheOwnerWentDuringTheWait) {
    const auto& c = GetParam();
    auto owner = std::make_optional<qm::LifeToken>();
    auto task = c.taskFails ? throwAfter(clock, 10ms, std::make_exception_ptr(std::runtime_error("refused"))) : valueAfter(clock, 10ms, 7);
    auto waiting = qm::whileAlive(owner->weak(), std::move(task));
    auto outcome = outcomeOf(std::move(waiting));
    // The token goes after the wait has begun and before the task's 10 ms are over, so the loss
    // falls within the wait.
    if (c.ownerGoes) owner.reset();
    clock.advance(10ms);
    ASSERT_TRUE(outcome.isReady());
    EXPECT_EQ(QCoro::waitFor(outcome), QString::fromLatin1(c.outcome));
}

INSTANTIATE_TEST_SUITE_P(Table, WhileAliveTest, testing::ValuesIn(kAliveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AsyncTest, WaitAtMostLogsAnExceptionThatArrivesAfterTheLimit) {
    qm::log::Capture capture;
    auto waiting = qm::waitAtMost(throwAfter(clock, 50ms, std::make_exception_ptr(std::runtime_error("late"))), 10ms);
    // Passes both the limit at 10 ms and the throw at 50 ms. The caller already has its empty
    // answer by then, so the exception goes to the log under the label "waitAtMost".
    clock.advance(100ms);
    EXPECT_EQ(QCoro::waitFor(waiting), std::nullopt);
    EXPECT_EQ(capture.lines(), QStringList{"[async] waitAtMost failed: late"});
}

}  // namespace
