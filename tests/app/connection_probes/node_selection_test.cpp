/*
 * Runs `qm::NodeSelection` against a virtual clock and fake tunnel, settings, connectivity and
 * probes, and checks which nodes get probed, how the connect config is reordered and when the
 * breaker and the stages change. A test scripts the node answers in `nodes`, attaches a selection
 * and moves the clock by hand, so delays cost no real time. Outcomes are read from `probed`, from
 * the returned config text and from captured log lines, which makes the exact log wording part of
 * the contract. Start tests follow a fixed order: reorder first, then play the tunnel statuses of
 * the start, then let time pass.
 */
#include "app/connection/node_selection.h"

#include "app/service/key_value_store.h"

#include "selection_fakes.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using qm::CancelToken;
using qm::ConnectionKind;
using qm::Json;
using qm::NodeEndpoint;
using qm::ProbeFailure;
using qm::ProbeResult;
using enum qm::TunnelStatus;

namespace {

// Four nodes under "auto", one more outside it.
const char* kConfig = R"({"outbounds": [
  {"type": "urltest", "tag": "auto", "outbounds": ["n1", "n2", "n3", "n4"]},
  {"type": "vless", "tag": "n1", "server": "s1", "server_port": 443},
  {"type": "vless", "tag": "n2", "server": "s2", "server_port": 443},
  {"type": "vless", "tag": "n3", "server": "s3", "server_port": 443},
  {"type": "vless", "tag": "n4", "server": "s4", "server_port": 443},
  {"type": "vless", "tag": "n5", "server": "s5", "server_port": 443},
  {"type": "direct", "tag": "direct"}]})";

// Tests compare whole encoded texts, so a result equal to `encoded()` means the connect config was
// handed back unchanged.
QString encoded(const char* config = kConfig) {
    return qm::encodeEngineConfig(Json::parse(config));
}

// How a fake node answers: after `delay`, with `result`.
struct NodeScript {
    // Virtual time. With the default, `advance(10ms)` is enough for the five nodes of `kConfig` to
    // answer, since the queue's six slots let them all start together.
    qm::Millis delay = 10ms;
    // A first value without a failure counts as reachable: this default ends up as
    // `NodeHealth{true, 10}`.
    ProbeResult result{10, std::nullopt, std::nullopt};
};

class NodeSelectionTest : public testing::Test {
protected:
    // The selection is created later, by `attach()` or by a test, so by then the virtual clock is
    // installed and the stored config is filled.
    NodeSelectionTest() {
        qm::Clock::setInstance(&clock);
        settings.storedConfig = encoded();
    }
    ~NodeSelectionTest() override {
        // The selection goes first because its services and context hold pointers and lambdas into
        // this fixture. The lifecycle object is shared by the tests of the process, so a test that
        // left it paused has to put it back to resumed for the next one.
        selection.reset();
        lifecycle(qm::ui::LifecycleState::resumed);
        qm::Clock::setInstance(nullptr);
    }

    // Static, with its arguments taken by value, so that what it needs lives in the coroutine
    // frame and not in the lambda that called it.
    static QCoro::Task<ProbeResult> fakeProbe(NodeSelectionTest* self, NodeEndpoint endpoint,
                                              std::shared_ptr<CancelToken> token) {
        // Noted when the probe starts, before any wait, so `probed` holds the start order and also
        // lists probes that are aborted later.
        self->probed << endpoint.tag;
        // Looked up by server, not by tag. A server without a script gets a default `NodeScript`.
        const auto script = self->nodes.value(endpoint.server);
        qm::Shared<void> done;
        // Cancellation and the timer complete the same `done`, so whichever comes first wakes the
        // probe. An abort therefore ends it at once instead of after `delay`.
        token->onCancel([done] { done.complete(); });
        const qm::Timer timer = qm::Clock::instance().singleShot(script.delay, [done] { done.complete(); });
        co_await done;
        // Waking up does not tell which of the two fired, so the token decides. Without this check
        // an aborted probe would report its scripted result.
        if (token->cancelled()) co_return ProbeResult{std::nullopt, std::nullopt, ProbeFailure::Aborted};
        co_return script.result;
    }

    static QCoro::Task<qm::TunnelStatus> answer(qm::TunnelStatus status) { co_return status; }

    // Builds a selection without attaching it. The breaker time is kept in the fixture, so a
    // second selection made here finds what the first one saved, as after a restart of the app.
    std::unique_ptr<qm::NodeSelection> makeSelection() {
        qm::NodeSelectionServices services;
        services.connectivity = &connectivity;
        services.loadBreakerUntil = [this] { return storedBreaker; };
        services.saveBreakerUntil = [this](std::int64_t until) { storedBreaker = until; };
        services.queue = &queue;
        services.probe = [this](NodeEndpoint endpoint, std::shared_ptr<CancelToken> token) {
            return fakeProbe(this, std::move(endpoint), std::move(token));
        };
        return std::make_unique<qm::NodeSelection>(std::move(services));
    }

    qm::NodeSelectionContext context() {
        // Filled by position, so the order must match the fields of `NodeSelectionContext`. The
        // lambdas read the fixture when called, which lets a test change the tunnel, the zone or
        // the host status after attaching.
        return {&tunnel,
                [this] { return tunnel.status; },
                [this] { return tunnel.busy; },
                &settings,
                [this] { return settings.storedConfig; },
                [this] { return settings.selectedZone; },
                []() -> QCoro::Task<> { co_return; },
                [this](const QString& code) { return lockedCountries.contains(code); },
                [this] { return answer(hostStatus); }};
    }

    void attach() {
        // An existing selection is reused, so `detach()` followed by `attach()` exercises the same
        // object with the results it already holds.
        if (!selection) selection = makeSelection();
        selection->attach(context());
    }

    // As the window system reports it, to every registered observer.
    static void lifecycle(qm::ui::LifecycleState state) { qm::ui::AppLifecycle::instance()->setState(state); }

    QStringList probeLines() const {
        QStringList lines;
        for (const auto& line : capture.lines()) {
            if (line.startsWith("NodeSelection: probing")) lines << line;
        }
        return lines;
    }

    // Runs a connect reorder to its end. The clock moves 600 ms on every call, even when the
    // answer is ready at once, and tests that measure time windows have to count that in. An
    // unfinished reorder fails the test and yields an empty string, so its missing value is not
    // read.
    QString reorder(const QString& config, std::optional<QString> zone = std::nullopt) {
        auto pending = qm::Shared<QString>::run(selection->reorderForConnect(config, std::move(zone)));
        clock.advance(600ms);  // lets a probe round end
        EXPECT_TRUE(pending.isDone());
        return pending.isDone() ? pending.value() : QString();
    }

    QString lastConnectLine() const {
        const auto lines = capture.lines();
        // Searches from the newest line back, because a test may reorder several times. The 24 cut
        // off is the length of the prefix matched here, and the result is empty if nothing was
        // logged.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->startsWith("NodeSelection: connect: ")) return it->mid(24);
        }
        return {};
    }

    // A start request after a connect reorder that ends in `statuses`.
    void startThatEndsIn(const std::vector<qm::TunnelStatus>& statuses) {
        // The request shows as a stopped tunnel with the flag set. After that the flag stays set
        // only for `starting` and `stopping`, so `{starting, stopped}` ends as stopped with the
        // flag cleared. The clock does not move here.
        tunnel.set(stopped, true);
        for (const auto& status : statuses) tunnel.set(status, status == starting || status == stopping);
    }

    qm::VirtualClock clock;
    qm::log::Capture capture;
    qm::test::FakeTunnel tunnel;
    qm::test::FakeSettings settings;
    qm::test::FakeConnectivity connectivity;
    // What the host answers when asked directly, kept apart from `tunnel.status` so that the two
    // can disagree.
    qm::TunnelStatus hostStatus = stopped;
    QSet<QString> lockedCountries;
    // Outlives a replaced `selection`, which is what makes the restart test possible.
    std::optional<std::int64_t> storedBreaker;
    QHash<QString, NodeScript> nodes;
    QStringList probed;
    qm::ProbeQueue queue{6, 12s};
    // Declared last because it points at the members above, which must exist for as long as it
    // does.
    std::unique_ptr<qm::NodeSelection> selection;
};

// --- probe runs -----------------------------------------------------------------------------

TEST_F(NodeSelectionTest, AppOpenProbesZoneNodesFirstAndStoresResults) {
    settings.selectedZone = "auto";
    attach();
    clock.advance(10ms);
    // The group's members n1 to n4 come before n5, which lies outside the selected zone.
    EXPECT_EQ(probed, (QStringList{"n1", "n2", "n3", "n4", "n5"}));
    EXPECT_EQ(probeLines(), QStringList{"NodeSelection: probing 5/5 nodes (app-open)"});
    EXPECT_EQ(selection->freshResults().size(), 5);
    // Results are keyed by server and port plus a third part, which is empty for these nodes, and
    // not by tag.
    EXPECT_EQ(selection->freshResults().value("s1|443|"), (qm::NodeHealth{true, 10}));
}

TEST_F(NodeSelectionTest, TunnelUpLeadsToNoProbe) {
    tunnel.status = started;
    hostStatus = started;
    attach();
    // Fires in turn the triggers that start a run in other tests: a new config, a network change
    // and a return to the foreground. With the tunnel up none of them may probe.
    tunnel.set(started);
    settings.store(encoded(R"({"outbounds": [{"type": "vless", "tag": "x", "server": "sx", "server_port": 1}]})"));
    connectivity.report({ConnectionKind::wifi});
    connectivity.report({ConnectionKind::ethernet});
    lifecycle(qm::ui::LifecycleState::hidden);
    lifecycle(qm::ui::LifecycleState::resumed);
    clock.advance(5s);
    EXPECT_TRUE(probed.isEmpty());
}

TEST_F(NodeSelectionTest, HostStatusDecidesUntilTheProviderReports) {
    hostStatus = started;  // the provider still says STOPPED, the tunnel is in fact up
    attach();
    clock.advance(1s);
    EXPECT_TRUE(probed.isEmpty());
    tunnel.set(stopped);  // the first report counts from now on
    // Nothing awaits the refresh, so it is detached and the clock step below lets its probes
    // answer.
    qm::detach(selection->refresh("manual"), "test");
    clock.advance(10ms);
    EXPECT_EQ(probed.size(), 5);
}

TEST_F(NodeSelectionTest, NetworkChangeThenTunnelDownRunsOnceOnANewGeneration) {
    attach();
    clock.advance(10ms);
    ASSERT_EQ(selection->records().size(), 5);
    tunnel.set(started);
    connectivity.report({ConnectionKind::wifi});  // baseline
    // Differs from the baseline, so the generation goes from 0 to 1 and the five records, measured
    // on the old network, are dropped. The tunnel is up, so no probe follows yet.
    connectivity.report({ConnectionKind::ethernet});
    EXPECT_EQ(selection->generation(), 1);
    EXPECT_TRUE(selection->records().isEmpty());
    clock.advance(1s);
    tunnel.set(stopped);
    // The tunnel-down run starts within these 1500 ms, and the next 10 ms let the nodes answer.
    // The network change must not add a run of its own.
    clock.advance(1500ms);
    clock.advance(10ms);
    EXPECT_EQ(probeLines(), (QStringList{"NodeSelection: probing 5/5 nodes (app-open)",
                                         "NodeSelection: probing 5/5 nodes (tunnel-down)"}));
    EXPECT_EQ(selection->freshResults().size(), 5);
}

TEST_F(NodeSelectionTest, HiddenAppDropsItsProbesAndResumeProbesOnlyWhatIsStale) {
    // At 100 ms n1, n2 and n5 have answered while n3 and n4 still run, which gives the three
    // records below.
    nodes["s3"] = {5s, {30, std::nullopt, std::nullopt}};
    nodes["s4"] = {5s, {40, std::nullopt, std::nullopt}};
    attach();
    clock.advance(100ms);
    EXPECT_EQ(selection->records().size(), 3);
    lifecycle(qm::ui::LifecycleState::paused);
    clock.advance(2min);  // older than the default age, younger than the resume age
    // The two aborted probes leave no record. If they were stored as failures, the resume would
    // take n3 and n4 for known nodes and skip them.
    EXPECT_EQ(selection->records().size(), 3);
    EXPECT_EQ(selection->inFlight(), 0);
    probed.clear();
    // Inactive is not yet the foreground, so only the step to resumed may probe.
    lifecycle(qm::ui::LifecycleState::inactive);
    EXPECT_TRUE(probed.isEmpty());
    lifecycle(qm::ui::LifecycleState::resumed);
    EXPECT_EQ(probed, (QStringList{"n3", "n4"}));
    EXPECT_EQ(probeLines().last(), "NodeSelection: probing 2/5 nodes (app-resumed)");
}

TEST_F(NodeSelectionTest, ConfigChangeProbesOncePerNewText) {
    attach();
    clock.advance(10ms);
    probed.clear();
    const auto other = encoded(R"({"outbounds": [{"type": "vless", "tag": "x", "server": "sx", "server_port": 1}]})");
    // The same text is stored twice, and the second store must not start another run.
    settings.store(other);
    settings.store(other);
    clock.advance(10ms);
    EXPECT_EQ(probed, QStringList{"x"});
    EXPECT_EQ(probeLines().last(), "NodeSelection: probing 1/1 nodes (config-changed)");
}

TEST_F(NodeSelectionTest, ReattachedSelectionProbesInsteadOfReusingTheAbortedGroup) {
    nodes["s5"] = {5s, {50, std::nullopt, std::nullopt}};
    attach();
    clock.advance(10ms);
    selection->detach();  // aborts the probe still running
    attach();
    // Cleared after attaching, so the n5 probe started by the new app-open is not in the list.
    probed.clear();
    // The results of n1 to n4 are now 61 s old and stale. The second n5 probe took 5 s, so its
    // result is 56 s old and still fresh, and the refresh leaves it out.
    clock.advance(61s);
    qm::detach(selection->refresh("manual"), "test");
    clock.advance(10ms);
    EXPECT_EQ(probed, (QStringList{"n1", "n2", "n3", "n4"}));  // n5 was probed again at the new app-open
    EXPECT_EQ(selection->freshResults().size(), 5);
}

TEST_F(NodeSelectionTest, VpnInThePathStopsProbingUntilItGoes) {
    connectivity.kinds = {ConnectionKind::wifi, ConnectionKind::vpn};
    attach();
    clock.advance(10ms);
    EXPECT_TRUE(probed.isEmpty());
    // The first report is the baseline. The second one lacks the VPN and so counts as a change
    // that triggers the run.
    connectivity.report({ConnectionKind::wifi, ConnectionKind::vpn});
    connectivity.report({ConnectionKind::wifi});
    clock.advance(1510ms);
    EXPECT_EQ(probeLines(), QStringList{"NodeSelection: probing 5/5 nodes (vpn-gone)"});
}

// --- start watch, stages and the breaker ----------------------------------------------------

class StartWatchTest : public NodeSelectionTest {
protected:
    void SetUp() override {
        nodes["s1"] = {10ms, {std::nullopt, std::nullopt, ProbeFailure::TcpError}};  // so a reorder changes the order
        // Results are in before the first connect, so the reorder can use them without a probe
        // round of its own.
        attach();
        clock.advance(10ms);
    }

    // A connect that the reorder changed, then its start.
    void reorderedStart(const std::vector<qm::TunnelStatus>& statuses) {
        // Proves that the order really changed, since failures only count for reordered starts. An
        // open breaker or the retry window would return the same text and stop here. ASSERT leaves
        // only this helper, not the calling test.
        ASSERT_NE(reorder(encoded()), encoded()) << lastConnectLine().toStdString();
        startThatEndsIn(statuses);
        clock.advance(3min);  // past the retry window, records still fresh
    }
};

struct BreakerCase {
    const char* name;
    // One inner list per start: the statuses the tunnel goes through after the request.
    std::vector<std::vector<qm::TunnelStatus>> starts;
    bool open;
};

// A start that reached `starting` and fell back to stopped is a hard failure, one that ends in
// `invalid` a soft one. Two hard or three soft failures open the breaker. In the last row the
// counts go hard=1, back to 0 when the second start comes up, then hard=1 again, so it stays
// closed.
const BreakerCase kBreakerCases[] = {
    {"TwoHardFailuresOpen", {{starting, stopped}, {starting, stopped}}, true},
    {"ThreeSoftFailuresOpen", {{invalid}, {invalid}, {invalid}}, true},
    {"TwoSoftFailuresDoNot", {{invalid}, {invalid}}, false},
    {"AStartThatComesUpResetsTheCounts",
     {{starting, stopped}, {starting, started, stopping, stopped}, {starting, stopped}}, false},
};

class BreakerTest : public StartWatchTest, public testing::WithParamInterface<BreakerCase> {};

TEST_P(BreakerTest, OpensAfterRepeatedFailedReorderedStarts) {
    for (const auto& start : GetParam().starts) reorderedStart(start);
    EXPECT_EQ(selection->isBreakerOpen(), GetParam().open);
    // The stored time has to exist exactly when the breaker is open, or a restart would lose or
    // invent it.
    EXPECT_EQ(storedBreaker.has_value(), GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(Table, BreakerTest, testing::ValuesIn(kBreakerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartWatchTest, BreakerLogsPersistsAndSurvivesARestart) {
    reorderedStart({starting, stopped});
    reorder(encoded());
    // Done by hand instead of through `reorderedStart`, because the time is needed after the
    // reorder's 600 ms and before the failure. The clock stands still during the start, so this is
    // the exact opening moment.
    const auto openedAt = clock.nowUtcMs();
    startThatEndsIn({starting, stopped});
    QStringList failures;
    for (const auto& line : capture.lines()) {
        if (line.contains("did not come up") || line.contains("breaker open")) failures << line;
    }
    ASSERT_EQ(failures.size(), 3);
    EXPECT_EQ(failures[0], "NodeSelection: reordered start did not come up (hard=1 soft=0)");
    EXPECT_EQ(failures[1], "NodeSelection: reordered start did not come up (hard=2 soft=0)");
    EXPECT_TRUE(failures[2].startsWith("NodeSelection: breaker open: node selection off until "));
    // 24 h is 86'400'000 ms.
    EXPECT_EQ(*storedBreaker, openedAt + 24 * 3600'000);

    selection = makeSelection();  // a new launch
    attach();
    EXPECT_TRUE(selection->isBreakerOpen());
    // The config comes back unchanged, and the log says `nodes=0` although it has five nodes.
    EXPECT_EQ(reorder(encoded()), encoded());
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=breaker-open stage=0 promoted=0 failed-last=0 nodes=0");
    // No event closes the breaker. It is open only as long as the clock is before the stored time.
    clock.advance(24h);
    EXPECT_FALSE(selection->isBreakerOpen());
}

TEST_F(StartWatchTest, ConnectSoonAfterAFailedStartKeepsTheServedOrderAndIsNotCounted) {
    reorder(encoded());
    startThatEndsIn({starting, stopped});
    clock.advance(90s);
    // 90 s after the failure is still inside the retry window, so the text passed in is returned
    // as it is.
    EXPECT_EQ(reorder(encoded()), encoded());
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=retry-after-failed-start stage=0 promoted=0 failed-last=0 nodes=5");
    startThatEndsIn({starting, stopped});
    // This start was not reordered, so its failure must not raise the count to hard=2. That would
    // open the breaker and make the last check below fail too.
    EXPECT_FALSE(capture.lines().filter("hard=2").size());
    clock.advance(3min);
    EXPECT_NE(reorder(encoded()), encoded());
}

TEST_F(StartWatchTest, StagesFollowStartsThatComeUp) {
    EXPECT_EQ(selection->currentStage(), 0);
    reorder(encoded());
    // Each reordered start that comes up raises the stage by one here, from 0 to 1 and then to 2.
    startThatEndsIn({starting, started});
    EXPECT_EQ(selection->currentStage(), 1);
    startThatEndsIn({stopping, stopped});
    clock.advance(10ms);
    reorder(encoded());
    startThatEndsIn({starting, started});
    EXPECT_EQ(selection->currentStage(), 2);
    startThatEndsIn({stopping, stopped});
    // Without a further start the stage falls back to 0 by age alone.
    clock.advance(30min);
    EXPECT_EQ(selection->currentStage(), 0);
}

TEST_F(StartWatchTest, StartThatWasNotReorderedAndComesUpSetsStageTwo) {
    settings.selectedZone = "n1";  // a node is no entry: not reordered
    reorder(encoded(), "n1");
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=entry-not-a-group stage=0 promoted=0 failed-last=0 nodes=5");
    startThatEndsIn({starting, started});
    // Goes straight from 0 to 2, where a reordered start would give 1.
    EXPECT_EQ(selection->currentStage(), 2);
}

TEST_F(StartWatchTest, StartRequestedLongAfterTheReorderOpensNoWatch) {
    reorder(encoded());
    // Together with the 600 ms inside `reorder` the start comes 61.6 s after the reorder began,
    // too late to be tied to it, so its failure is not logged.
    clock.advance(61s);
    startThatEndsIn({starting, stopped});
    EXPECT_TRUE(capture.lines().filter("did not come up").isEmpty());
}

TEST(BreakerPreference, KeptUnderItsOwnKeyInTheAppPreferences) {
    // Uses a real store in a temporary folder and has no fixture, so the clock here is the real
    // one.
    QTemporaryDir dir;
    auto opened = qm::KeyValueStore::open(dir.filePath("prefs.sqlite"));
    ASSERT_TRUE(opened);
    qm::KeyValueStore::installShared(std::move(*opened));
    EXPECT_EQ(qm::loadStoredBreakerUntil(), std::nullopt);
    qm::saveStoredBreakerUntil(1'700'086'400'000);
    // The saved value need not be readable at once, so this runs the event loop for up to 2 s
    // until it is.
    EXPECT_TRUE(QTest::qWaitFor([] { return qm::loadStoredBreakerUntil().has_value(); }, 2000));
    // Reads the key by its literal name. Renaming it would lose the times already stored.
    EXPECT_EQ(qm::KeyValueStore::shared().getInt("node_selection_breaker_until_ms"), 1'700'086'400'000);
    // The shared store is global, so it is taken out again before the folder goes and other tests
    // run.
    qm::KeyValueStore::installShared(nullptr);
}

// --- reorder for connect --------------------------------------------------------------------

TEST_F(NodeSelectionTest, ConnectOutcomesBeforeAnyPlan) {
    // Created but not attached, to reach the first outcome. The `attach()` further down keeps this
    // same object. In each step the input text must come back untouched, whatever the reason.
    selection = makeSelection();
    EXPECT_EQ(reorder(encoded()), encoded());
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=not-attached stage=0 promoted=0 failed-last=0 nodes=0");
    attach();
    EXPECT_EQ(reorder("not base64!"), "not base64!");
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=unparseable stage=0 promoted=0 failed-last=0 nodes=0");
    const auto noNodes = encoded(R"({"outbounds": [{"type": "direct", "tag": "d"}]})");
    EXPECT_EQ(reorder(noNodes), noNodes);
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=no-nodes stage=0 promoted=0 failed-last=0 nodes=0");
    // The node is counted, `nodes=1`, but no group serves as the entry, so there is nothing to
    // reorder.
    const auto noAuto = encoded(R"({"outbounds": [{"type": "vless", "tag": "n", "server": "s", "server_port": 1}]})");
    EXPECT_EQ(reorder(noAuto), noAuto);
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=entry-not-a-group stage=0 promoted=0 failed-last=0 nodes=1");
}

TEST_F(NodeSelectionTest, ReorderPutsFastNodesFirstAndDeadOnesLast) {
    // Expected order: n4 with the default 10, n3 with 15, n1 with 90, then n2. The failure puts n2
    // last although its 20 would beat n1. The log counts three promoted and one failed, while n5
    // is only part of `nodes=5` because it is not in the group.
    nodes["s1"] = {10ms, {90, std::nullopt, std::nullopt}};
    nodes["s3"] = {10ms, {15, true, std::nullopt}};
    nodes["s2"] = {10ms, {20, false, ProbeFailure::TlsError}};
    attach();
    clock.advance(10ms);
    const auto result = qm::decodeEngineConfig(reorder(encoded()));
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["outbounds"][0]["outbounds"], Json::parse(R"(["n4", "n3", "n1", "n2"])"))
        << lastConnectLine().toStdString();
    EXPECT_EQ(lastConnectLine(), "reordered=true reason=ok stage=0 promoted=3 failed-last=1 nodes=5");
}

TEST_F(NodeSelectionTest, ConnectWithoutFreshResultsRunsOneShortProbeRound) {
    connectivity.kinds = {ConnectionKind::wifi, ConnectionKind::other};  // nothing probed at app open
    attach();
    clock.advance(10ms);
    ASSERT_TRUE(probed.isEmpty());
    // Changed without a report, so no network change is seen and the connect itself has to ask for
    // the probes.
    connectivity.kinds = {ConnectionKind::wifi};
    // n5 answers after 10 ms but is not in the group, so it does not count. n3, n2 and n1 follow
    // at 20, 30 and 40 ms, which makes 40 ms the third answer. n4 would be the fastest but is
    // still running, and a missing answer is not a failure: `failed-last=0`.
    nodes["s1"] = {40ms, {40, std::nullopt, std::nullopt}};
    nodes["s2"] = {30ms, {30, std::nullopt, std::nullopt}};
    nodes["s3"] = {20ms, {20, std::nullopt, std::nullopt}};
    nodes["s4"] = {10s, {5, std::nullopt, std::nullopt}};
    // Started directly, since `reorder` would jump 600 ms and hide the moment at which the round
    // ends.
    auto pending = qm::Shared<QString>::run(selection->reorderForConnect(encoded(), std::nullopt));
    clock.advance(39ms);
    EXPECT_FALSE(pending.isDone());
    clock.advance(1ms);  // the third reachable answer ends the round early
    ASSERT_TRUE(pending.isDone());
    EXPECT_EQ(lastConnectLine(), "reordered=true reason=ok stage=0 promoted=3 failed-last=0 nodes=5");
    EXPECT_EQ(probeLines().first(), "NodeSelection: probing 5/5 nodes (connect)");
}

TEST_F(NodeSelectionTest, ProbeRoundEndsAfterHalfASecond) {
    connectivity.kinds = {ConnectionKind::other};
    attach();
    connectivity.kinds = {ConnectionKind::wifi};
    // No node can answer within the round, so it runs to its limit of 500 ms. Nodes without an
    // answer are not treated as dead, and the config stays as it was.
    for (const char* server : {"s1", "s2", "s3", "s4", "s5"}) nodes[server] = {2s, {20, std::nullopt, std::nullopt}};
    auto pending = qm::Shared<QString>::run(selection->reorderForConnect(encoded(), std::nullopt));
    clock.advance(499ms);
    EXPECT_FALSE(pending.isDone());
    clock.advance(1ms);
    ASSERT_TRUE(pending.isDone());
    EXPECT_EQ(pending.value(), encoded());
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=nothing-reachable stage=0 promoted=0 failed-last=0 nodes=5");
}

TEST_F(NodeSelectionTest, VpnInThePathDeclinesTheReorder) {
    attach();
    clock.advance(10ms);
    connectivity.report({ConnectionKind::vpn});
    // Fresh results from app-open exist, yet the VPN alone is reason enough to decline. The reason
    // in the log line tells this apart from a reorder that changed nothing.
    EXPECT_EQ(reorder(encoded()), encoded());
    EXPECT_EQ(lastConnectLine(), "reordered=false reason=vpn-in-path stage=0 promoted=0 failed-last=0 nodes=5");
}

}  // namespace
