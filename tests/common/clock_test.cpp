/*
 * Tests the two clocks and their timer handles. Most tests advance a VirtualClock by hand and
 * check which callbacks ran, in what order and at what time; the last two run a RealClock on the
 * Qt event loop. A Timer handle owns its callback's registration: dropping, replacing or
 * cancelling it stops the timer, so tests keep the handles in variables. The installed clock
 * instance is process-wide, and its test ends with the real one back in place.
 */
#include "common/clock.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace std::chrono_literals;
using qm::Millis;

namespace {

struct Arm {
    const char* name;
    Millis delay;
    bool repeating = false;
};

// `pendingAfter` counts the timers still armed after the advance; a repeating timer remains among
// them.
struct OrderCase {
    const char* name;
    std::vector<Arm> timers;
    Millis advance;
    QStringList fired;  // "name@ms since start"
    std::size_t pendingAfter;
};

// Timers due together fire in arming order. In "RepeatingInterleaves", r fires at 10 and is due
// again at 20, so s at 15 comes between; r then waits for 30 and stays pending. An interval of 0
// counts as 1 ms, since otherwise the timer would be due again without time moving on and the
// advance could not end.
const OrderCase kOrderCases[] = {
    {"DueTimeOrder", {{"a", 30ms}, {"b", 10ms}, {"c", 20ms}}, 30ms, {"b@10", "c@20", "a@30"}, 0},
    {"TiesInArmingOrder", {{"a", 10ms}, {"b", 10ms}, {"c", 5ms}}, 10ms, {"c@5", "a@10", "b@10"}, 0},
    {"LaterTimersWait", {{"a", 10ms}, {"b", 50ms}}, 20ms, {"a@10"}, 1},
    {"ZeroDelayFiresOnAdvanceZero", {{"a", 0ms}}, 0ms, {"a@0"}, 0},
    {"RepeatingFiresEachInterval", {{"r", 10ms, true}}, 35ms, {"r@10", "r@20", "r@30"}, 1},
    {"RepeatingInterleaves", {{"r", 10ms, true}, {"s", 15ms}}, 20ms, {"r@10", "s@15", "r@20"}, 1},
    {"RepeatingUnderOneMsCountsAsOne", {{"r", 0ms, true}}, 3ms, {"r@1", "r@2", "r@3"}, 1},
};

class VirtualClockOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(VirtualClockOrderTest, FiresDueTimersInOrderAtTheirDueTime) {
    const auto& c = GetParam();
    qm::VirtualClock clock(1000);
    QStringList fired;
    // Keeps the handles alive until after the advance; a handle dropped inside the loop would
    // cancel its timer.
    std::vector<qm::Timer> timers;
    for (const auto& arm : c.timers) {
        const QString name = QString::fromLatin1(arm.name);
        // `name` is copied because it ends with the loop pass, while the callback runs later.
        auto record = [&clock, &fired, name] {
            fired << QStringLiteral("%1@%2").arg(name).arg(clock.monotonic().count());
        };
        timers.push_back(arm.repeating ? clock.repeating(arm.delay, record) : clock.singleShot(arm.delay, record));
    }
    clock.advance(c.advance);
    EXPECT_EQ(fired, c.fired);
    EXPECT_EQ(clock.pendingTimers(), c.pendingAfter);
    EXPECT_EQ(clock.monotonic(), c.advance);
    // Wall time starts at the constructor's 1000 and monotonic time at 0; both move by the same
    // amount.
    EXPECT_EQ(clock.nowUtcMs(), 1000 + c.advance.count());
}

INSTANTIATE_TEST_SUITE_P(Table, VirtualClockOrderTest, testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualClockTest, NowMovesToEachDueTimeAsItFires) {
    qm::VirtualClock clock(5000);
    std::vector<std::int64_t> seen;
    const auto a = clock.singleShot(100ms, [&] { seen.push_back(clock.nowUtcMs()); });
    const auto b = clock.singleShot(250ms, [&] { seen.push_back(clock.nowUtcMs()); });
    // Callbacks see their own due times, 5100 and 5250, not the end of the advance; the clock then
    // moves on to 6000 although nothing is due there.
    clock.advance(1s);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{5100, 5250}));
    EXPECT_EQ(clock.nowUtcMs(), 6000);
}

TEST(VirtualClockTest, TimersArmedByCallbacksFireWhenDueWithinTheSameAdvance) {
    qm::VirtualClock clock;
    QStringList fired;
    qm::Timer inner;
    qm::Timer late;
    const auto outer = clock.singleShot(10ms, [&] {
        fired << QStringLiteral("outer");
        // Armed at 10 ms for 5 ms more, so it is due at 15, inside the running advance to 20. The
        // other one is due at 60 and stays active. Both handles are declared outside the callback
        // so that they survive its return.
        inner = clock.singleShot(5ms, [&] { fired << QStringLiteral("inner@%1").arg(clock.monotonic().count()); });
        late = clock.singleShot(50ms, [&] { fired << QStringLiteral("late"); });
    });
    clock.advance(20ms);
    EXPECT_EQ(fired, (QStringList{"outer", "inner@15"}));
    EXPECT_TRUE(late.isActive());
    EXPECT_FALSE(inner.isActive());
}

TEST(VirtualClockTest, CancelledOrDroppedTimersNeverFire) {
    qm::VirtualClock clock;
    int fired = 0;
    auto cancelled = clock.singleShot(10ms, [&] { ++fired; });
    cancelled.cancel();
    { const auto dropped = clock.singleShot(10ms, [&] { ++fired; }); }
    auto replaced = clock.singleShot(10ms, [&] { ++fired; });
    // Assigning a new timer cancels the old one. Its callback adds 100 instead of 1, so the final
    // total shows which of the four ran.
    replaced = clock.singleShot(30ms, [&] { fired += 100; });
    EXPECT_EQ(clock.pendingTimers(), 1u);
    clock.advance(20ms);
    EXPECT_EQ(fired, 0);
    clock.advance(20ms);
    EXPECT_EQ(fired, 100);
}

TEST(VirtualClockTest, CallbackMayCancelOrDestroyItsOwnTimer) {
    qm::VirtualClock clock;
    int ticks = 0;
    qm::Timer repeating;
    // The handle is declared first and assigned afterwards, because the callback refers to it.
    repeating = clock.repeating(10ms, [&] {
        if (++ticks == 2) repeating.cancel();
    });
    // Held by pointer so that the callback can destroy the very handle that is firing it.
    auto single = std::make_unique<qm::Timer>();
    *single = clock.singleShot(5ms, [&] { single.reset(); });
    clock.advance(100ms);
    // Without the cancel, 100 ms would give ten ticks.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(single, nullptr);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(VirtualClockTest, SettingWallTimeLeavesMonotonicTimeAndTimersAlone) {
    qm::VirtualClock clock(10'000);
    bool fired = false;
    const auto timer = clock.singleShot(100ms, [&] { fired = true; });
    clock.advance(40ms);
    // Moves the wall clock back while 60 ms of the timer remain. The timer follows monotonic time:
    // silent at 99, fired at 100, when the wall clock reads 60.
    clock.setNowUtcMs(0);
    EXPECT_EQ(clock.nowUtcMs(), 0);
    EXPECT_EQ(clock.monotonic(), 40ms);
    clock.advance(59ms);
    EXPECT_FALSE(fired);
    clock.advance(1ms);
    EXPECT_TRUE(fired);
    EXPECT_EQ(clock.nowUtcMs(), 60);
}

TEST(VirtualClockTest, SleepResumesOnlyWhenAdvancedPastItsDelay) {
    qm::VirtualClock clock;
    bool woke = false;
    auto sleeper = [](qm::Clock& c, bool& flag) -> QCoro::Task<> {
        co_await c.sleep(100ms);
        flag = true;
    };
    auto task = sleeper(clock, woke);
    clock.advance(99ms);
    EXPECT_FALSE(woke);
    clock.advance(1ms);
    EXPECT_TRUE(woke);
    EXPECT_TRUE(task.isReady());
}

TEST(VirtualClockTest, TimersOutlivingTheirClockAreInert) {
    auto clock = std::make_unique<qm::VirtualClock>();
    auto timer = clock->singleShot(10ms, [] {});
    // The handle now outlives its clock: it must report itself inactive, and cancelling it must
    // not reach into the destroyed clock.
    clock.reset();
    EXPECT_FALSE(timer.isActive());
    timer.cancel();
}

TEST(ClockInstanceTest, InstalledClockServesUntilRemovedOrDestroyed) {
    // Taken before another clock is installed, so it is the reference for both ways back:
    // destroying the installed clock, then passing nullptr.
    qm::Clock& real = qm::Clock::instance();
    {
        qm::VirtualClock clock(42);
        qm::Clock::setInstance(&clock);
        EXPECT_EQ(&qm::Clock::instance(), &clock);
        EXPECT_EQ(qm::Clock::instance().nowUtcMs(), 42);
    }
    EXPECT_EQ(&qm::Clock::instance(), &real);
    qm::VirtualClock other;
    qm::Clock::setInstance(&other);
    qm::Clock::setInstance(nullptr);
    EXPECT_EQ(&qm::Clock::instance(), &real);
}

TEST(RealClockTest, TimersRunOnTheEventLoopAndStopWhenCancelled) {
    qm::RealClock clock;
    int single = 0;
    int ticks = 0;
    int cancelled = 0;
    const auto a = clock.singleShot(5ms, [&] { ++single; });
    qm::Timer repeating;
    repeating = clock.repeating(2ms, [&] {
        if (++ticks == 3) repeating.cancel();
    });
    auto b = clock.singleShot(5ms, [&] { ++cancelled; });
    b.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return single == 1 && ticks == 3; }, 2000));
    // Gives stray callbacks time to show up: an uncancelled 2 ms timer would go past three ticks
    // here.
    QTest::qWait(20);
    EXPECT_EQ(single, 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(cancelled, 0);
}

TEST(RealClockTest, SleepWaitsAtLeastItsDelay) {
    qm::RealClock clock;
    const auto start = clock.monotonic();
    QCoro::waitFor(clock.sleep(15ms));
    // Checks a lower bound only, because a busy machine may wake the sleeper later.
    EXPECT_GE(clock.monotonic() - start, 15ms);
    // Confirms the unit: a count in seconds would be about a thousand times smaller and fail.
    EXPECT_GT(clock.nowUtcMs(), 1'600'000'000'000);
}

}  // namespace
