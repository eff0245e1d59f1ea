/*
 * Checks how `ProbeQueue` schedules, shares, cancels and times out runs, how `CancelToken` treats
 * its callbacks, and who wins in `raceWithTimeout`. In the queue tests a request starts a
 * coroutine that waits on a gate, so a run stays open until the test finishes it, cancels it or
 * moves the virtual clock to the limit. `runs` records what really started, while `results`
 * collects what each caller was given. Comparing the two shows whether callers shared a run and
 * whether an aborted request ever ran.
 */
#include "app/connection/probe_queue.h"
#include "app/connection/probe_race.h"
#include "common/log.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

using namespace std::chrono_literals;
using qm::CancelToken;
using qm::ProbeLane;
using qm::ProbeQueue;
using qm::RaceFailure;
using qm::Shared;

namespace {

// A run of a test task: it ends when the test finishes it or when its token is cancelled.
struct GatedRun {
    QString key;
    // Completing it ends the run with that value.
    Shared<int> gate;
    bool cancelled = false;
};

class ProbeQueueTest : public testing::Test {
protected:
    // With the virtual clock installed, the 12 s limit and the race timeouts pass only through
    // `advance`.
    ProbeQueueTest() { qm::Clock::setInstance(&clock); }
    ~ProbeQueueTest() override { qm::Clock::setInstance(nullptr); }

    static QCoro::Task<int> gated(std::shared_ptr<GatedRun> run, std::shared_ptr<CancelToken> token) {
        token->onCancel([run] {
            // Set before the gate completes, because that can resume the waiting coroutine.
            run->cancelled = true;
            // The -1 only lets the coroutine finish and free its frame. Callers of a cancelled run
            // get no value, so it never shows up in `results`.
            run->gate.complete(-1);
        });
        co_return co_await run->gate;
    }

    std::function<QCoro::Task<int>(std::shared_ptr<CancelToken>)> taskFor(const QString& key) {
        return [this, key](std::shared_ptr<CancelToken> token) {
            // Runs when the queue calls the task, not when the request is made. A queued or joined
            // request therefore adds nothing to `runs`.
            auto run = std::make_shared<GatedRun>(GatedRun{key, {}, false});
            runs.push_back(run);
            return gated(run, std::move(token));
        };
    }

    // Turns one caller into an entry of `into`, added when its answer arrives, so the entries are
    // in answer order. `into` is a reference and has to outlive the wait.
    static QCoro::Task<> collect(QCoro::Task<std::optional<int>> pending, std::vector<std::optional<int>>& into) {
        into.push_back(co_await pending);
    }

    void request(const QString& key, ProbeLane lane, std::shared_ptr<CancelToken> group = nullptr) {
        if (!group) group = defaultGroup;
        // The returned task is dropped. QCoro starts a coroutine at once, so the request is
        // already made when this returns. `results[key]` creates an empty list, which later means
        // that no answer has come yet.
        collect(queue.run<int>(group, lane, key, taskFor(key)), results[key]);
    }

    // Finishes the newest open run of `key`.
    void finish(const QString& key, int value) {
        // A key can have several runs, for example after an abort. Cancelled and finished ones
        // have a completed gate and are skipped.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            if ((*it)->key == key && !(*it)->gate.isDone()) {
                (*it)->gate.complete(value);
                return;
            }
        }
        ADD_FAILURE() << "no open run of " << key.toStdString();
    }

    // Finished and cancelled runs stay in the list, so it only ever grows, in start order.
    QStringList started() const {
        QStringList keys;
        for (const auto& run : runs) keys << run->key;
        return keys;
    }

    qm::VirtualClock clock;
    // Outlive the queue: its destructor still answers waiting callers.
    std::vector<std::shared_ptr<GatedRun>> runs;
    // A std::map, since its references stay valid when other keys are added and waiting `collect`
    // calls hold such references.
    std::map<QString, std::vector<std::optional<int>>> results;
    std::shared_ptr<CancelToken> defaultGroup = std::make_shared<CancelToken>();
    // Six slots, and 12 s for a run. It comes last so that it is destroyed first.
    ProbeQueue queue{6, 12s};
};

// --- scheduling -----------------------------------------------------------------------------

// Steps: "+H:a" / "+L:a" request key a in the high / low lane, "-a" finishes a's run,
// "=a b c" checks the keys started so far, in start order.
struct ScheduleCase {
    const char* name;
    const char* steps;
};

// The reserve in the second row is four of the six slots. With h1 to h4 and l1, l2 running, l1
// ends and l3 starts although h5 waits, because high work still holds four. Then h1 ends, high
// drops to three and h5 starts. When l2 ends high is back at four, so l4 goes ahead of h6. In the
// promotion row y is queued behind x, the high request moves the same entry up, and it runs once.
// The last row shows that a finished key starts afresh.
const ScheduleCase kScheduleCases[] = {
    {"SevenHighRequestsRunSixThenTheSeventh",
     "+H:a +H:b +H:c +H:d +H:e +H:f +H:g =a,b,c,d,e,f -c =a,b,c,d,e,f,g"},
    {"FreedSlotsGoToWaitingLowWorkWhileHighHoldsItsReserve",
     "+H:h1 +H:h2 +H:h3 +H:h4 +L:l1 +L:l2 +L:l3 +L:l4 +H:h5 +H:h6 =h1,h2,h3,h4,l1,l2 "
     "-l1 =h1,h2,h3,h4,l1,l2,l3 -h1 =h1,h2,h3,h4,l1,l2,l3,h5 -l2 =h1,h2,h3,h4,l1,l2,l3,h5,l4"},
    {"LowWorkFillsEverySlotWhenNoHighWorkWaits",
     "+L:a +L:b +L:c +L:d +L:e +L:f +L:g =a,b,c,d,e,f -a =a,b,c,d,e,f,g"},
    {"HighWorkTakesEverySlotWhenNoLowWorkWaits", "+L:a +H:b +H:c +H:d +H:e +H:f +H:g =a,b,c,d,e,f"},
    {"PromotedLowRequestOvertakesQueuedLowWork",
     "+L:a +L:b +L:c +L:d +L:e +L:f +L:x +L:y +H:y =a,b,c,d,e,f -a =a,b,c,d,e,f,y -b =a,b,c,d,e,f,y,x"},
    {"EqualKeysShareOneRun", "+L:a +L:a +H:a =a -a +H:a =a,a"},
};

class ScheduleTest : public ProbeQueueTest, public testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleTest, StartsRunsInLaneOrder) {
    // Plays the steps one after the other. A failed "=" check ends the test, as later steps build
    // on the starts before it.
    for (const auto& step : QString::fromLatin1(GetParam().steps).split(u' ')) {
        if (step.startsWith(u"+H:")) request(step.mid(3), ProbeLane::High);
        else if (step.startsWith(u"+L:")) request(step.mid(3), ProbeLane::Low);
        else if (step.startsWith(u'-')) finish(step.mid(1), 1);
        else ASSERT_EQ(started(), step.mid(1).split(u',')) << step.toStdString();
    }
    // Some rows end with runs still open, so this checks the slot limit and not zero.
    EXPECT_LE(queue.running(), queue.limit());
}

INSTANTIATE_TEST_SUITE_P(Table, ScheduleTest, testing::ValuesIn(kScheduleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- results --------------------------------------------------------------------------------

TEST_F(ProbeQueueTest, JoinedCallersGetTheOneRunsValue) {
    request("a", ProbeLane::Low);
    // Joins the run that the low request already started, so a single `finish` answers both
    // callers.
    request("a", ProbeLane::High);
    finish("a", 42);
    EXPECT_EQ(started(), QStringList{"a"});
    EXPECT_EQ(results["a"], (std::vector<std::optional<int>>{42, 42}));
    EXPECT_EQ(queue.running(), 0);
}

TEST_F(ProbeQueueTest, AbortedGroupGetsNoneWithoutQueueing) {
    // Cancelled before the request, so the caller is answered at once and the task is never
    // called.
    defaultGroup->cancel();
    request("a", ProbeLane::High);
    EXPECT_EQ(results["a"], (std::vector<std::optional<int>>{std::nullopt}));
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(queue.queued(), 0);
}

TEST_F(ProbeQueueTest, AbortingTheOnlyGroupOfAQueuedEntryDropsItUnrun) {
    // Fills all six slots, so x has to wait in the queue.
    for (const char* key : {"a", "b", "c", "d", "e", "f"}) request(key, ProbeLane::Low);
    auto batch = std::make_shared<CancelToken>();
    request("x", ProbeLane::Low, batch);
    batch->cancel();
    EXPECT_EQ(results["x"], (std::vector<std::optional<int>>{std::nullopt}));
    EXPECT_EQ(queue.queued(), 0);
    // Frees a slot, which would start x if the abort had left it in the queue.
    finish("a", 1);
    EXPECT_EQ(started().size(), 6);  // x never runs
}

TEST_F(ProbeQueueTest, AbortingTheOnlyGroupOfARunningEntryCancelsItAtOnce) {
    auto batch = std::make_shared<CancelToken>();
    request("a", ProbeLane::High, batch);
    batch->cancel();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0]->cancelled);
    EXPECT_EQ(results["a"], (std::vector<std::optional<int>>{std::nullopt}));
    // The slot is free at once, without waiting for anything else.
    EXPECT_EQ(queue.running(), 0);

    // The aborted entry has also given up its key, so this starts a second run instead of joining
    // the cancelled one.
    request("a", ProbeLane::High);
    EXPECT_EQ(started(), (QStringList{"a", "a"}));
}

TEST_F(ProbeQueueTest, OldRunFinishingLateLeavesTheNewerEntrysKey) {
    // The cancelled run ignores its token and ends only later.
    auto stubborn = std::make_shared<GatedRun>(GatedRun{"a", {}, false});
    auto batch = std::make_shared<CancelToken>();
    std::vector<std::optional<int>> first;
    collect(queue.run<int>(batch, ProbeLane::High, "a",
                           [stubborn](std::shared_ptr<CancelToken>) -> QCoro::Task<int> {
                               co_return co_await stubborn->gate;
                           }),
            first);
    // The caller gets no value and the key is free, though the old coroutine still waits on its
    // gate.
    batch->cancel();
    request("a", ProbeLane::High);
    // `stubborn` is not recorded in `runs`, so the only run here is the new one.
    ASSERT_EQ(runs.size(), 1u);
    // When the old entry ends it must not remove the key, which now belongs to the newer entry.
    // Otherwise the next request would find no run to join and start another.
    stubborn->gate.complete(5);  // the old entry ends now
    request("a", ProbeLane::High);  // joins the newer run instead of starting a third
    EXPECT_EQ(runs.size(), 1u);
    finish("a", 9);
    // The late 5 is dropped, since this caller was already answered when its group was cancelled.
    EXPECT_EQ(first, (std::vector<std::optional<int>>{std::nullopt}));
    EXPECT_EQ(results["a"], (std::vector<std::optional<int>>{9, 9}));
}

TEST_F(ProbeQueueTest, OtherGroupsWaiterKeepsTheRunGoing) {
    auto leaving = std::make_shared<CancelToken>();
    request("a", ProbeLane::Low, leaving);
    request("a", ProbeLane::Low);
    // Only this group's caller is let go. The run goes on as long as another group waits for it,
    // so the answers come as none first and then 3.
    leaving->cancel();
    EXPECT_FALSE(runs[0]->cancelled);
    finish("a", 3);
    EXPECT_EQ(results["a"], (std::vector<std::optional<int>>{std::nullopt, 3}));
}

TEST_F(ProbeQueueTest, RunThatNeverEndsIsCutAtTheTimeOut) {
    request("a", ProbeLane::High);
    request("a", ProbeLane::Low);
    // One millisecond before the limit nothing is answered yet. At exactly 12 s the run is
    // cancelled and both callers, whatever their lane, get none.
    clock.advance(11'999ms);
    EXPECT_TRUE(results["a"].empty());
    clock.advance(1ms);
    EXPECT_TRUE(runs[0]->cancelled);
    EXPECT_EQ(results["a"], (std::vector<std::optional<int>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(queue.running(), 0);
}

// Each run's token (and the cancel callbacks on it) and each waiter's registration on its
// group must go with the run: a long list once kept them for the picker's whole life.
TEST_F(ProbeQueueTest, FinishedAndAbortedRunsLeaveNoCallbackBehind) {
    // Weak pointers, so that the test does not itself keep the tokens alive.
    std::vector<std::weak_ptr<CancelToken>> tokens;
    auto watched = [this, &tokens](const QString& key, std::shared_ptr<CancelToken> group) {
        auto task = taskFor(key);
        collect(queue.run<int>(std::move(group), ProbeLane::Low, key,
                               [task, &tokens](std::shared_ptr<CancelToken> token) {
                                   tokens.push_back(token);
                                   return task(std::move(token));
                               }),
                results[key]);
    };
    // More than the six slots, so queued callers are covered as well as running ones.
    constexpr int kFinished = 20;
    for (int i = 0; i < kFinished; ++i) watched(QString::number(i), defaultGroup);
    auto batch = std::make_shared<CancelToken>();
    for (const char* key : {"x", "y"}) watched(QString::fromLatin1(key), batch);
    // Queued callers are registered on their group too, or aborting it could not drop them.
    EXPECT_EQ(defaultGroup->callbackCount(), std::size_t(kFinished)) << "one registration per waiting caller";

    // Finishing in request order works because each finish starts the next one waiting: ending 0
    // starts 6, and ending 14 and 15 starts x and y.
    for (int i = 0; i < kFinished; ++i) finish(QString::number(i), i);
    ASSERT_EQ(tokens.size(), std::size_t(kFinished + 2)) << "x and y ran once slots freed";
    batch->cancel();
    EXPECT_EQ(results["x"], (std::vector<std::optional<int>>{std::nullopt}));

    EXPECT_EQ(defaultGroup->callbackCount(), 0u);
    EXPECT_EQ(batch->callbackCount(), 0u);
    EXPECT_EQ(queue.running(), 0);
    // A token can only expire once the queue, the timer and the callbacks have let go of it.
    for (const auto& token : tokens) EXPECT_TRUE(token.expired()) << "a finished run's token is still held";
}

TEST_F(ProbeQueueTest, JoiningARunOfAnotherValueKindYieldsNone) {
    request("shared", ProbeLane::Low);
    // Starts with a value, so that none at the end proves an answer was written.
    std::optional<QString> mismatched = QStringLiteral("unset");
    // The lambda is a temporary that is gone before the coroutine ends. It captures nothing and
    // takes what it needs as parameters, which are kept in the coroutine frame.
    [](ProbeQueue& q, std::shared_ptr<CancelToken> g, std::optional<QString>& out) -> QCoro::Task<> {
        auto joined = q.run<QString>(g, ProbeLane::Low, "shared",
                                     [](std::shared_ptr<CancelToken>) -> QCoro::Task<QString> { co_return "x"; });
        out = co_await joined;
    }(queue, defaultGroup, mismatched);
    // Ends the int run for both callers. The one that asked for a QString gets none instead of a
    // converted value, and its own task is not run.
    finish("shared", 4);
    EXPECT_EQ(mismatched, std::nullopt);
    EXPECT_EQ(results["shared"], (std::vector<std::optional<int>>{4}));
}

TEST_F(ProbeQueueTest, ThrowingCancelCallbackIsLoggedAndTheOthersStillRun) {
    qm::log::Capture logged;
    CancelToken token;
    QStringList calls;
    // Throws after noting the call, so the list shows that it ran and that "3" still ran after it.
    token.onCancel([&] { calls << "1"; throw std::runtime_error("boom"); });
    const auto removed = token.onCancel([&] { calls << "removed"; });
    token.onCancel([&] { calls << "3"; });
    token.removeCancelCallback(removed);
    token.cancel();
    // A second cancel does nothing, or "1" and "3" would appear twice and the error would be
    // logged twice.
    token.cancel();
    // On a token already cancelled the callback runs at once. Nothing is registered, which the
    // returned 0 says.
    EXPECT_EQ(token.onCancel([&] { calls << "late"; }), 0u);
    EXPECT_EQ(calls, (QStringList{"1", "3", "late"}));
    ASSERT_EQ(logged.lines().size(), 1) << logged.lines().join(u'\n').toStdString();
    EXPECT_TRUE(logged.lines().front().contains(u"boom"));
}

// --- raceWithTimeout ------------------------------------------------------------------------

struct RaceCase {
    const char* name;
    std::optional<qm::Millis> operationEnds;  // none: never
    bool operationFails;
    std::optional<qm::Millis> timeout;
    std::optional<qm::Millis> abortAt;
    RaceFailure expected;
    // Whether the value that arrives after the race is lost goes to the dispose callback.
    bool lateValueDisposed;
};

// In the late rows the race is decided at 100 ms or 50 ms and the value 7 comes at 200 ms, when
// only the dispose callback can still take it. The last row never has a value, so nothing is
// disposed.
const RaceCase kRaceCases[] = {
    {"ValueFirst", 10ms, false, 100ms, std::nullopt, RaceFailure::None, false},
    {"FailureFirst", 10ms, true, 100ms, std::nullopt, RaceFailure::Error, false},
    {"TimeoutFirstLateValueDisposed", 200ms, false, 100ms, std::nullopt, RaceFailure::Timeout, true},
    {"AbortFirstLateValueDisposed", 200ms, false, 100ms, 50ms, RaceFailure::Aborted, true},
    {"NoTimeoutWaitsForTheValue", 60'000ms, false, std::nullopt, std::nullopt, RaceFailure::None, false},
    {"NoTimeoutEndsOnAbort", std::nullopt, false, std::nullopt, 30'000ms, RaceFailure::Aborted, false},
};

// Taken from the queue fixture for its virtual clock.
class RaceTest : public ProbeQueueTest, public testing::WithParamInterface<RaceCase> {};

// Without `endsAfter` it waits until the test releases it, so its frame is freed at the end.
QCoro::Task<qm::Result<int>> operation(std::optional<qm::Millis> endsAfter, bool fails, Shared<void> release) {
    if (!endsAfter) {
        // Ends with an error and not a value, so releasing it after the race gives the dispose
        // callback nothing.
        co_await release;
        co_return qm::Error::cancelled(QStringLiteral("released"));
    }
    auto sleep = qm::Clock::instance().sleep(*endsAfter);
    co_await sleep;
    if (fails) co_return qm::Error::network("refused");
    co_return 7;
}

TEST_P(RaceTest, FirstToFinishDecides) {
    const auto& c = GetParam();
    auto token = std::make_shared<CancelToken>();
    std::optional<qm::RaceOutcome<int>> outcome;
    std::vector<int> disposed;
    const Shared<void> release;
    // Stores the outcome once the race is decided. It is still empty if the race never ends, which
    // the ASSERT below catches.
    [](auto race, auto& out) -> QCoro::Task<> { out = co_await race; }(
        qm::raceWithTimeout<int>(operation(c.operationEnds, c.operationFails, release), c.timeout, token,
                                 [&disposed](int late) { disposed.push_back(late); }),
        outcome);
    // Held in a local so that it lasts through the advance. Rows without an abort get an empty
    // timer.
    const qm::Timer abort = c.abortAt ? clock.singleShot(*c.abortAt, [token] { token->cancel(); }) : qm::Timer();
    // Longer than the latest event in the table, the value at 60 s, and it goes on after the race
    // is decided so that late values arrive too.
    clock.advance(120s);
    // Needed for the operation that never ends by itself. In the other rows nobody waits on it.
    release.complete();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure, c.expected);
    // A value is present only when there was no failure, so a late 7 must not slip into the
    // outcome.
    EXPECT_EQ(outcome->value, c.expected == RaceFailure::None ? std::optional(7) : std::nullopt);
    EXPECT_EQ(disposed, c.lateValueDisposed ? std::vector<int>{7} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Table, RaceTest, testing::ValuesIn(kRaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
