/*
 * Checks the provider that switches a tunnel on and off through a host and turns the host's status
 * events into state, texts and timers. A scripted host answers the calls, and tests change its
 * answers before make(), because the provider polls the status as soon as it is built. A toggle
 * sends its call and leaves the provider busy; the status events that follow end that phase.
 * Messages and rule-set refreshes go to callbacks that record them. Time is virtual, so pauses and
 * the ten-minute refresh pass when a test advances the clock.
 */
#include "app/connection/core_channel_client.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/l10n/localization_scope.h"
#include "common/log.h"
#include "fake_host.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;

struct TextCase {
    const char* name;
    TunnelStatus status;
    // True while a toggle is under way; it changes the action text but not the status text.
    bool busy;
    QString statusText;
    QString actionText;
    QRgb color;
};

// The status alone picks the status text and the colour. The action text needs the busy flag as
// well, since after a toggle the status stays stopped or started until the host reports back.
// While starting, the action reads "Connecting..." even without the flag.
const TextCase kTexts[] = {
    {"Stopped", TunnelStatus::stopped, false, "Disconnected", "Connect", 0xFFF44336},
    {"StoppedBusyIsConnecting", TunnelStatus::stopped, true, "Disconnected", "Connecting...", 0xFFF44336},
    {"InvalidBusyIsConnecting", TunnelStatus::invalid, true, "Disconnected", "Connecting...", 0xFFF44336},
    {"Starting", TunnelStatus::starting, false, "Connecting...", "Connecting...", 0xFFFF9800},
    {"Started", TunnelStatus::started, false, "Connected", "Disconnect", 0xFF4CAF50},
    {"StartedBusyIsDisconnecting", TunnelStatus::started, true, "Connected", "Disconnecting...", 0xFF4CAF50},
    {"Stopping", TunnelStatus::stopping, true, "Disconnecting...", "Disconnecting...", 0xFFFF9800},
    {"UnknownReadsAsDisconnected", TunnelStatus::unknown, false, "Disconnected", "Connect", 0xFFF44336},
};

class TlxStatusTexts : public testing::TestWithParam<TextCase> {};

TEST_P(TlxStatusTexts, FollowStatusAndBusyFlag) {
    const TextCase& c = GetParam();
    // Fixed to English, because the expected texts in the table are literal.
    const auto texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(statusTextOf(*texts, c.status), c.statusText);
    EXPECT_EQ(actionTextOf(*texts, c.status, c.busy), c.actionText);
    EXPECT_EQ(statusColorOf(c.status).rgba(), c.color);
}

INSTANTIATE_TEST_SUITE_P(Table, TlxStatusTexts, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Configurations are handed to the toggle as Base64 text: "{}" becomes "e30=".
QString encoded(const char* json) {
    return QString::fromLatin1(QByteArray(json).toBase64());
}

// A provider on a scripted host, in an English page, on a virtual clock.
class TlxProviderTest : public testing::Test {
protected:
    // These answers let a start succeed. A test that wants something else overrides them before
    // make().
    void SetUp() override {
        Clock::setInstance(&clock);
        host.serveStatus();
        host.answer(QStringLiteral("getTlxStatus"), "STOPPED");
        host.answer(QStringLiteral("getLogFilePath"), {});
        host.answer(QStringLiteral("checkTlxPermission"), true);
        host.answer(QStringLiteral("startTlx"), true);
        host.answer(QStringLiteral("stopTlx"), true);
        scope.setLocale(AppLocale(QStringLiteral("en")));
    }
    void TearDown() override {
        // Destroyed while the virtual clock is still installed.
        provider.reset();
        Clock::setInstance(nullptr);
    }

    TlxProvider& make() {
        // Replaces the provider of an earlier call, so references from that call are no longer
        // valid.
        provider = std::make_unique<TlxProvider>(client, TlxProviderServices{
            [this](QWidget*, const QString& text) { messages << text; },
            [this]() -> QCoro::Task<int> {
                ++refreshes;
                co_return 0;
            }});
        // Lets the first status poll and the request for the log path finish, so tests begin from
        // a known status.
        test::settle();
        return *provider;
    }
    // Needs a provider from make(). It waits for the whole toggle, so a test that has to act in
    // the middle calls toggleService itself.
    void toggle(QWidget* context, std::optional<QString> config = encoded("{}")) {
        QCoro::waitFor(provider->toggleService(context, std::move(config)));
        test::settle();
    }

    VirtualClock clock;
    test::FakeHost host;
    CoreChannelClient client{host.app};
    QWidget page;
    LocalizationScope scope{&page};
    std::unique_ptr<TlxProvider> provider;
    QStringList messages;
    int refreshes = 0;
};

TEST_F(TlxProviderTest, StartStaysBusyUntilTheStatusEventsEndIt) {
    auto& tlx = make();
    toggle(&page);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    // The host accepted the start, but that does not end the busy phase; STARTING does not either,
    // and STARTED does.
    EXPECT_TRUE(tlx.isBusy());
    host.sendStatus(QStringLiteral("STARTING"));
    EXPECT_TRUE(tlx.isBusy());
    host.sendStatus(QStringLiteral("STARTED"));
    EXPECT_FALSE(tlx.isBusy());
    EXPECT_TRUE(tlx.isIdle());
    EXPECT_EQ(tlx.connectedAt(), clock.nowUtcMs());

    // Stopping works without a widget, and the default configuration passed along here does not
    // turn it into a start.
    toggle(nullptr);
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 1);
    EXPECT_TRUE(tlx.isBusy());
    host.sendStatus(QStringLiteral("STOPPED"));
    EXPECT_FALSE(tlx.isBusy());
    EXPECT_EQ(tlx.connectedAt(), std::nullopt);
}

struct RefusedCase {
    const char* name;
    std::function<void(test::FakeHost&)> script;
    std::optional<QString> config;
    QString message;
    // How many startTlx calls the host should see; zero means that the toggle gave up before
    // asking.
    int starts;
};

// A missing and an empty configuration give the same message. "%%" cannot be decoded and fails
// before the host is asked, so it has the text of a refused start but no startTlx call.
const RefusedCase kRefused[] = {
    {"PermissionRefusedTwice",
     [](test::FakeHost& h) {
         h.answer(QStringLiteral("checkTlxPermission"), false);
         h.fail(QStringLiteral("requestTlxPermission"));
     },
     encoded("{}"), "Service permission required", 0},
    {"NoConfiguration", [](test::FakeHost&) {}, std::nullopt, "Service configuration not available", 0},
    {"EmptyConfiguration", [](test::FakeHost&) {}, QString(), "Service configuration not available", 0},
    {"HostRefusesStart", [](test::FakeHost& h) { h.answer(QStringLiteral("startTlx"), false); }, encoded("{}"), "Failed to start service", 1},
    {"UndecodableConfiguration", [](test::FakeHost&) {}, QStringLiteral("%%"), "Failed to start service", 0},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the fixture's.
class TlxProviderRefusal : public TlxProviderTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(TlxProviderRefusal, EndsTheBusyPhaseWithAMessage) {
    const RefusedCase& c = GetParam();
    // Applied before the provider exists, over the answers from SetUp.
    c.script(host);
    auto& tlx = make();
    toggle(&page, c.config);
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_FALSE(tlx.isBusy());
    EXPECT_EQ(tlx.status(), TunnelStatus::stopped);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), c.starts);

    messages.clear();
    // The second attempt also needs the first to have left the provider idle.
    toggle(nullptr, c.config);  // no context: the same calls, no message
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, TlxProviderRefusal, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlxProviderTest, GrantedPermissionStartsAfterAPause) {
    host.answer(QStringLiteral("checkTlxPermission"), false);
    host.answer(QStringLiteral("requestTlxPermission"), true);
    auto& tlx = make();
    // Not awaited yet: the toggle pauses on the virtual clock, which moves only when the test
    // advances it.
    auto task = tlx.toggleService(&page, encoded("{}"));
    test::advance(clock, 750ms);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
    // 850 ms in all, so the pause is longer than 750 ms and at most 850 ms.
    test::advance(clock, 100ms);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    QCoro::waitFor(std::move(task));
}

TEST_F(TlxProviderTest, ToggleIsIgnoredWhileBusyOrInTransition) {
    auto& tlx = make();
    host.sendStatus(QStringLiteral("STARTING"));
    QSignalSpy spy(&tlx, &TlxProvider::changed);
    // Ignored, as the tunnel is starting; the spy must see no change from it.
    toggle(&page);
    host.sendStatus(QStringLiteral("STOPPED"));
    host.answer(QStringLiteral("startTlx"), true);
    toggle(&page);
    toggle(&page);  // busy with the first
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    EXPECT_EQ(spy.size(), 2);  // the STOPPED event and the one start
}

TEST_F(TlxProviderTest, ToggleFromAnUnknownStateSendsNothing) {
    auto& tlx = make();
    host.sendStatus(QStringLiteral("UNKNOWN"));
    toggle(&page);
    EXPECT_FALSE(tlx.isBusy());
    // Neither a permission question nor a start or stop was added by the toggle.
    EXPECT_EQ(host.calls.size(), 2u);  // the first status poll and the log path
}

// "Started" from the host once read as unknown, and a status of a newer host lost its text.
TEST_F(TlxProviderTest, StatusIsReadWithoutRegardToCaseAndAnUnknownTextIsKept) {
    host.answer(QStringLiteral("getTlxStatus"), "Started");
    // Opened before the provider is built, so it also catches what the first poll logs.
    log::Capture capture;
    auto& tlx = make();
    EXPECT_EQ(tlx.status(), TunnelStatus::started);
    EXPECT_EQ(tlx.reportedStatus(), QStringLiteral("Started"));
    EXPECT_TRUE(tlx.connectedAt());

    host.sendStatus(QStringLiteral("RECONNECTING"));
    EXPECT_EQ(tlx.status(), TunnelStatus::unknown);
    EXPECT_EQ(tlx.reportedStatus(), QStringLiteral("RECONNECTING"));
    EXPECT_FALSE(tlx.isBusy());
    // A status that cannot be read does not count as connected, so the start time is cleared.
    EXPECT_FALSE(tlx.connectedAt());
    EXPECT_EQ(capture.lines().filter(QStringLiteral("RECONNECTING")).size(), 1) << capture.lines().join(u'\n').toStdString();
    EXPECT_TRUE(capture.lines().filter(QStringLiteral("Started")).isEmpty()) << "a known status is not noted";
}

TEST_F(TlxProviderTest, PollAnswerIsDroppedWhenTheStatusMovedMeanwhile) {
    // The event arrives between the question and its answer. The late STOPPED describes an older
    // state and must not overwrite STARTING.
    host.replies[QStringLiteral("getTlxStatus")] = [this](toolkit::MethodReply& reply) {
        host.sendStatus(QStringLiteral("STARTING"));  // an event overtakes the answer
        reply.success(QStringLiteral("STOPPED"));
    };
    auto& tlx = make();
    EXPECT_EQ(tlx.status(), TunnelStatus::starting);

    host.answer(QStringLiteral("getTlxStatus"), "STARTED");
    QCoro::waitFor(tlx.pollStatus());  // busy from STARTING: dropped
    EXPECT_EQ(tlx.status(), TunnelStatus::starting);
}

TEST_F(TlxProviderTest, PollAtStartUpFindsTheTunnelUpAndKeepsItsClock) {
    host.answer(QStringLiteral("getTlxStatus"), "STARTED");
    auto& tlx = make();
    EXPECT_EQ(tlx.status(), TunnelStatus::started);
    const auto since = tlx.connectedAt();
    ASSERT_TRUE(since);
    clock.advance(5min);
    QCoro::waitFor(tlx.pollStatus());
    host.sendStatus(QStringLiteral("STARTED"));
    // Neither a poll nor a repeated STARTED event may restart the connection time, or the shown
    // duration would jump back to zero.
    EXPECT_EQ(tlx.connectedAt(), since);
}

TEST_F(TlxProviderTest, RuleSetRefreshOnceTenMinutesIntoAConnection) {
    auto& tlx = make();
    host.sendStatus(QStringLiteral("STARTED"));
    test::advance(clock, 9min, 1min);
    // Ends the first connection at nine minutes, and its timer with it. Eighteen minutes of tunnel
    // time then bring no refresh; the tenth minute of the second connection does.
    host.sendStatus(QStringLiteral("STOPPED"));
    host.sendStatus(QStringLiteral("STARTED"));
    test::advance(clock, 9min, 1min);
    EXPECT_EQ(refreshes, 0);
    test::advance(clock, 1min, 1min);
    EXPECT_EQ(refreshes, 1);
    // A long connection gets one refresh, not one every ten minutes.
    test::advance(clock, 30min, 10min);
    EXPECT_EQ(refreshes, 1);
    (void)tlx;
}

TEST_F(TlxProviderTest, ResumeCatchesUpOnARefreshTheTimerMissed) {
    host.answer(QStringLiteral("getTlxStatus"), "STARTED");
    auto& tlx = make();
    tlx.cancelRuleSetTimer();  // as when the computer slept through it
    // Puts the clock 11 minutes on, past the ten that a connection must last, with no timer left
    // to notice.
    clock.setNowUtcMs(clock.nowUtcMs() + 11 * 60'000);
    tlx.lifecycleStateChanged(ui::LifecycleState::resumed);
    test::settle();
    EXPECT_EQ(refreshes, 1);
    // The refresh is already done for this connection, so a second resume must not repeat it.
    tlx.lifecycleStateChanged(ui::LifecycleState::resumed);
    test::settle();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(TlxProviderTest, RouteModeAsksOnlyWhileConnected) {
    auto& tlx = make();
    EXPECT_FALSE(QCoro::waitFor(tlx.applyRouteMode(true)));
    EXPECT_EQ(host.callsOf(QStringLiteral("selectOutbound")), 0);
    host.sendStatus(QStringLiteral("STARTED"));
    // The answer is false in both cases, so the number of host calls tells a request from a
    // skipped one.
    EXPECT_FALSE(QCoro::waitFor(tlx.applyRouteMode(false)));
    ASSERT_EQ(host.callsOf(QStringLiteral("selectOutbound")), 1);
    // False picks "direct-out" in the group "DomesticSplit".
    EXPECT_EQ(host.calls.back().arguments,
              toolkit::Value(toolkit::Value::Map{{"groupTag", "DomesticSplit"}, {"outboundTag", "direct-out"}}));
}

// Between its two permission questions the toggle once went on for a provider that was gone.
TEST_F(TlxProviderTest, ToggleStopsWhenTheProviderGoesDuringThePermissionCheck) {
    // Disposing leaves the object in place, while destroying leaves the suspended toggle without
    // one; both must stop it.
    for (const bool destroy : {false, true}) {
        // The host keeps its calls from one round to the next, and the counts below must be those
        // of this round.
        host.calls.clear();
        std::optional<toolkit::MethodReply> held;
        // Keeps the reply instead of answering, so the toggle stays suspended in its first
        // permission question until the test sends the answer.
        host.replies[QStringLiteral("checkTlxPermission")] = [&held](toolkit::MethodReply& reply) { held.emplace(reply); };
        host.answer(QStringLiteral("requestTlxPermission"), true);
        auto& tlx = make();
        auto task = tlx.toggleService(&page, encoded("{}"));
        test::settle();
        ASSERT_TRUE(held);
        if (destroy) provider.reset();
        else tlx.dispose();
        // For a provider still in use, this answer would lead to the second question, which is
        // scripted to succeed, and then to a start. The two seconds that follow are longer than
        // the pause before that start.
        held->success(false);
        test::advance(clock, 2s);
        QCoro::waitFor(std::move(task));
        EXPECT_EQ(host.callsOf(QStringLiteral("requestTlxPermission")), 0) << (destroy ? "destroyed" : "disposed");
        EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
    }
}

TEST_F(TlxProviderTest, DisposedProviderIgnoresEverything) {
    auto& tlx = make();
    QSignalSpy spy(&tlx, &TlxProvider::changed);
    tlx.dispose();
    // Sent after the disposal, so the status must stay at stopped and no change may be signalled.
    host.sendStatus(QStringLiteral("STARTED"));
    toggle(&page);
    EXPECT_EQ(tlx.status(), TunnelStatus::stopped);
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
}

}  // namespace
}  // namespace qm
