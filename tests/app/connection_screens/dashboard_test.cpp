/*
 * Drives the whole Dashboard page through ScreensFixture: a test signs an account in, opens the
 * page, clicks its widgets and reads the outcome from widgets found by object name. The tunnel is
 * played by host, which counts the start and stop calls and sends status reports, and the account
 * data by backend, whose changes reach the page after a membership refresh. Status changes pass
 * through the provider to the card, the summary, the wait dialog and the expiry check. Tests about
 * delays move time on with elapse, so the order of reports and elapsed time matters. Some tests
 * also save pictures of the page.
 */
#include "app/connection/screens/connect_flow.h"
#include "app/connection/screens/connection_card.h"
#include "app/connection/screens/connection_stage.h"
#include "app/connection/screens/dashboard.h"
#include "app/connection/screens/service_log_panel.h"
#include "app/connection/screens/wait_dialog.h"
#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/zone_picker.h"
#include "app/connection/screens/zone_row.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/icon_button.h"
#include "common/iso_time.h"
#include "common/log.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/clipboard.h"
#include "support/render.h"
#include "tests/app/connection_screens/screens_fixture.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class DashboardTest : public ScreensFixture {
protected:
    // The lifecycle object is shared by the whole process and keeps its state between tests, so
    // each test sets it back to resumed. Otherwise a test that hides the app could hold back
    // dialogs in a later one.
    void SetUp() override {
        ScreensFixture::SetUp();
        qputenv("QM_ASSET_DIR", QM_TEST_SOURCE_DIR);
        ui::AppLifecycle::instance()->setState(ui::LifecycleState::resumed);
    }
    // The asset directory stays set until the base fixture has finished its own teardown.
    void TearDown() override {
        ScreensFixture::TearDown();
        qunsetenv("QM_ASSET_DIR");
    }

    Dashboard* open(QSize size = QSize(420, 860)) {
        auto* page = static_cast<Dashboard*>(show([] { return new Dashboard; }, size));
        settle(10);
        return page;
    }

    // Gives null when no child has the name and type, so a caller that dereferences the result at
    // once relies on the widget being there.
    template <typename T = QWidget>
    T* find(const char* name) const {
        return root->findChild<T*>(QString::fromLatin1(name));
    }

    ConnectionCard* card() const { return find<ConnectionCard>("connection-card"); }
    // Reads the first label inside the brand header, and gives an empty text if the header or its
    // labels are missing, so a broken header shows up as a failed comparison and not as a crash.
    QString title() const {
        auto* header = find("brand-header");
        const auto labels = header ? header->findChildren<QLabel*>() : QList<QLabel*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
};

TEST_F(DashboardTest, TitleNamesTheDashboardFrom820Wide) {
    open(QSize(820, 860));
    EXPECT_EQ(title(), QStringLiteral("Dashboard"));
    resize(QSize(819, 860));
    EXPECT_EQ(title(), QStringLiteral("Quillmoor"));
}

TEST_F(DashboardTest, StageStandsSideBySideFrom660) {
    open(QSize(700, 860));
    auto* stage = find<ConnectionStage>("dashboard-connection-stage");
    ASSERT_TRUE(stage);
    // The window that gives the stage exactly 660, and one pixel less.
    const int window = 700 + (ConnectionStage::kWideFrom - stage->width());
    resize(QSize(window, 860));
    // Guards the arithmetic above, which holds only if the stage widens by one pixel for each
    // pixel of window. If the stage were 668 wide in the 700 window, the window would become 692.
    ASSERT_EQ(stage->width(), 660);
    EXPECT_TRUE(stage->isWide());
    auto* statusPanel = find<ui::Card>("connection-status-panel");
    const QColor highlighted = ActiveTheme::instance().colors().surfaceContainerHighest;
    EXPECT_NE(statusPanel->cardStyle().color, highlighted) << "beside the backdrop";
    resize(QSize(window - 1, 860));
    EXPECT_FALSE(stage->isWide());
    EXPECT_EQ(statusPanel->cardStyle().color, highlighted) << "under the backdrop";
    // 0.4 of 860 would be 344, so the cap decides the height here.
    EXPECT_EQ(find("dashboard-connection-control")->height(), 300) << "0.4 of 860, at most 300";
}

// Follows one full round of connect and disconnect. The card must react to the press at once,
// before the host has said anything, and from then on to the reported status.
TEST_F(DashboardTest, CardFollowsTheTunnelAndThePress) {
    signedInMember();
    open();
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->visualState(), QuillmoorConnectionVisualState::disconnected);
    EXPECT_EQ(find<QLabel>("status-summary-state")->text(), QStringLiteral("Disconnected"));
    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    // Checked before any settling, so this state comes from the press itself and not from a host
    // report.
    EXPECT_EQ(card()->visualState(), QuillmoorConnectionVisualState::connecting) << "the press is being handled";
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) == 1; }));
    EXPECT_EQ(card()->visualState(), QuillmoorConnectionVisualState::connecting) << "busy until the host reports";
    EXPECT_TRUE(card()->isPulsing());
    EXPECT_FALSE(card()->isEnabled());
    host.sendStatus(QStringLiteral("STARTING"));
    host.sendStatus(QStringLiteral("STARTED"));
    settle();
    EXPECT_EQ(card()->visualState(), QuillmoorConnectionVisualState::connected);
    EXPECT_EQ(card()->text(), QStringLiteral("Connected"));
    EXPECT_FALSE(card()->isPulsing());
    EXPECT_EQ(find<QLabel>("status-summary-state")->text(), QStringLiteral("Connected"));

    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("stopTlx")) == 1; }));
    // The host has not reported STOPPING yet. The last status is still STARTED, and with the busy
    // flag that maps to disconnecting.
    EXPECT_EQ(card()->visualState(), QuillmoorConnectionVisualState::disconnecting);
}

// The name serves twice, as the expected visual state and as part of the picture's file name, so
// it has to match what nameOf returns.
struct ShotState {
    const char* name;
    const char* status;
    bool busy;
};

// Two themes, two sizes and four states give 16 pictures. The test itself only checks the state
// name and that the picture is not blank; the look is left to whoever opens the files.
TEST_F(DashboardTest, ScreenshotsOfTheFourStatesInBothThemesWideAndNarrow) {
    signedInMember();
    const ShotState states[] = {{"disconnected", "STOPPED", false},
                                {"connecting", "STARTING", false},
                                {"connected", "STARTED", false},
                                {"disconnecting", "STOPPING", false}};
    open(QSize(420, 900));
    for (const auto& [look, theme] : {std::pair{"light", &lightTheme}, std::pair{"dark", &darkTheme}}) {
        // Switched without animation, so no picture catches colours halfway between two themes.
        ActiveTheme::instance().setTheme(theme(), ui::Animate::No);
        for (const auto& [width, size] : {std::pair{"narrow", QSize(420, 900)}, std::pair{"wide", QSize(1100, 820)}}) {
            resize(size);
            for (const ShotState& state : states) {
                host.sendStatus(QString::fromLatin1(state.status));
                settle(30);
                EXPECT_EQ(nameOf(card()->visualState()), QString::fromLatin1(state.name));
                const QImage shot = render(*root);
                EXPECT_FALSE(isBlank(shot));
                shot.save(QStringLiteral("%1/dashboard_%2_%3_%4.png").arg(test::renderDir(QStringLiteral("screens")), QLatin1String(state.name),
                                                                         QLatin1String(look), QLatin1String(width)));
            }
        }
    }
}

// The dialog belongs to a start that drags on. It must still be closed after 4.5 s and open after
// 5.3 s, which places its delay between the two, and the STARTED report must close it without a
// press from the user.
TEST_F(DashboardTest, WaitingDialogComesOnceForASlowStartAndGoesWhenItIsUp) {
    signedInMember();
    open();
    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) >= 1; }));
    host.sendStatus(QStringLiteral("STARTING"));
    elapse(4500ms);
    EXPECT_FALSE(WaitDialogWatch::waitDialogOpen());
    elapse(800ms);
    ASSERT_TRUE(WaitDialogWatch::waitDialogOpen());
    ASSERT_TRUE(find("wait-dialog"));
    EXPECT_EQ(find<QLabel>("wait-dialog-title")->text(), QStringLiteral("Connecting is taking a little longer"));
    render(*root).save(test::renderDir(QStringLiteral("screens")) + QStringLiteral("/wait_dialog.png"));
    host.sendStatus(QStringLiteral("STARTED"));
    settle(20);
    EXPECT_FALSE(WaitDialogWatch::waitDialogOpen());
}

// Two starts in one session. The first is up before the delay has run out, so 6 s later there is
// still no dialog; the second drags on while the app is hidden.
TEST_F(DashboardTest, QuickStartNeverShowsTheDialogAndABackgroundedAppSeesItOnItsReturn) {
    signedInMember();
    open();
    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) >= 1; }));
    host.sendStatus(QStringLiteral("STARTING"));
    host.sendStatus(QStringLiteral("STARTED"));
    elapse(6s);
    EXPECT_FALSE(WaitDialogWatch::waitDialogOpen());

    // The tunnel has to be taken down and reported STOPPED first, because a press while it is
    // started disconnects and would not begin a second start.
    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("stopTlx")) == 1; }));
    host.sendStatus(QStringLiteral("STOPPING"));
    host.sendStatus(QStringLiteral("STOPPED"));
    settle();
    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) == 2; }));
    host.sendStatus(QStringLiteral("STARTING"));
    ui::AppLifecycle::instance()->setState(ui::LifecycleState::hidden);
    elapse(7s);
    EXPECT_FALSE(WaitDialogWatch::waitDialogOpen()) << "not while the app is in the background";
    ui::AppLifecycle::instance()->setState(ui::LifecycleState::resumed);
    // The delay ran out long ago, during the 7 s in the background, so the dialog has to appear
    // within about a second of the return and not after a fresh wait of 5 s.
    elapse(1100ms);
    EXPECT_TRUE(WaitDialogWatch::waitDialogOpen());
    host.sendStatus(QStringLiteral("STARTED"));
    settle(20);
}

// The membership runs out while the tunnel is up. The page must stop the tunnel, show the notice
// and refresh the account a single time, and the later minute checks must find nothing more to do.
TEST_F(DashboardTest, ExpiredMembershipStopsTheTunnelOnceWithOneNotice) {
    // Kept as a reference, so the edits to membership below change the account the backend answers
    // from. A copy would leave the refresh with the old date.
    auto& account = signedInMember();
    open();
    QTest::mouseClick(card(), Qt::LeftButton, {}, card()->circleRect().center().toPoint());
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) >= 1; }));
    host.sendStatus(QStringLiteral("STARTING"));
    host.sendStatus(QStringLiteral("STARTED"));
    settle();

    // The expiry passes; the service still says so after the refresh that follows.
    account.membership["expired_at"] = formatIsoUtc(clock.nowUtcMs() + 30'000).toStdString();
    run(provider->refreshMembership());
    // One second past the expiry set 30 s ahead, but before the next minute's check is due.
    elapse(31s);
    // Answers the stop as a working host would: success first, then STOPPED on the next turn of
    // the event loop. The report is what confirms the stop, since the reply alone does not change
    // the status.
    host.replies[QStringLiteral("stopTlx")] = [this](toolkit::MethodReply& reply) {
        reply.success(true);
        QTimer::singleShot(0, [this] { host.sendStatus(QStringLiteral("STOPPED")); });
    };
    elapse(30s);  // the minute's check finds it expired; the notice stays 3 s
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 1);
    EXPECT_EQ(shownMessage(), QStringLiteral("Your membership has expired, so the connection was closed. Please renew to reconnect."));
    // Taken after the notice, so the refresh that belongs to the expiry is already in the count
    // and any further read would show as a difference.
    const auto memberReads = requestsTo("GET", "/v1/member");

    elapse(2min);
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 1) << "the tunnel is down already";
    EXPECT_EQ(requestsTo("GET", "/v1/member"), memberReads) << "notice and refresh once per expiry";
}

// Here the host takes the stop call but never reports STOPPED. The page must not treat the call as
// a success: it logs the status it still sees and asks again at the next check.
TEST_F(DashboardTest, StopThatIsNotConfirmedIsLoggedAndTriedAgainNextMinute) {
    auto& account = signedInMember();
    open();
    host.sendStatus(QStringLiteral("STARTED"));
    account.membership["expired_at"] = "2020-01-01T00:00:00Z";
    run(provider->refreshMembership());
    // Has to exist before time moves on, because it can only hold lines logged during its
    // lifetime.
    log::Capture capture;
    elapse(3s);
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 1);
    EXPECT_TRUE(capture.lines().join(u'\n').contains(
        QStringLiteral("[Dashboard] expiry disconnect not confirmed (tunnel still STARTED); will retry on the next check")));
    host.sendStatus(QStringLiteral("STARTED"));  // the stop never took
    // Together with the 3 s above this passes the next minute's check, which brings the second
    // stop call.
    elapse(60s);
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 2);
}

// Walks through the log panel's states: hidden, shown but collapsed, expanded and empty, then
// copied. Being shown and being expanded are separate, so switching the log on must not open the
// section.
TEST_F(DashboardTest, ServiceLogShowsOnlyWhenSwitchedOnWithLevelColoursAndCopies) {
    signedInMember();
    open();
    // isVisibleTo asks whether the panel would show within the root, so the answer does not depend
    // on the root window being on screen.
    EXPECT_FALSE(find("service-log-panel")->isVisibleTo(root.get()));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(run(settings->registerLogTap()));
    settle();
    auto* panel = find<ServiceLogPanel>("service-log-panel");
    ASSERT_TRUE(panel->isVisibleTo(root.get())) << "the setting turned the log on";
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_EQ(find<QLabel>("service-log-count")->text(), QStringLiteral("0 log entries"));
    panel->toggleLogsSection();
    settle();
    // Which section is open is kept by the page, not only by the panel, so the toggle has to reach
    // the Dashboard.
    EXPECT_EQ(static_cast<Dashboard*>(router->topPage())->expandedSection(), QStringLiteral("logs"));
    EXPECT_TRUE(find("service-log-empty")->isVisibleTo(root.get()));
    EXPECT_EQ(find<QLabel>("service-log-empty")->text(), QStringLiteral("No logs yet"));

    // Copying works with no entries too: the text still begins with its heading and the message
    // still appears.
    run(panel->copyServiceLogs());
    EXPECT_TRUE(ui::Clipboard::text().startsWith(QStringLiteral("=== Service Logs ===")));
    EXPECT_EQ(shownMessage(), QStringLiteral("Logs copied to clipboard"));
    render(*root).save(test::renderDir(QStringLiteral("screens")) + QStringLiteral("/log_panel.png"));
}

// Qt passes a mouse press that a widget does not accept on to its parent. The list therefore has
// to keep its presses, or a click on a log line would reach the card around it and fold the
// section.
TEST_F(DashboardTest, PressesOnTheLogLinesLeaveTheSectionOpen) {
    open();
    int toggles = 0;
    auto* list = new ServiceLogList;
    list->setLines({QStringLiteral("[I] started"), QStringLiteral("[E] failed")});
    ExpandableSectionCard section({.title = QStringLiteral("Logs"), .isExpanded = true, .onToggle = [&toggles] { ++toggles; }, .body = list});
    section.resize(360, 420);
    section.show();
    // Sent to the viewport, since that is the child that receives the mouse in a Qt scroll area.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(toggles, 0) << "a press on the lines";
    QTest::mouseClick(section.header(), Qt::LeftButton, {}, section.header()->rect().center());
    EXPECT_EQ(toggles, 1) << "a press on the heading";
}

struct ColourCase {
    const char* name;
    const char* line;
    std::optional<QColor> colour;
};

// The order of the tags in the colour table decides, not their place in the line: "[W] slow then
// [E] failed" is red although the warning tag stands first. nullopt means the line has no colour
// of its own and takes the theme's.
const ColourCase kColours[] = {
    {"Error", "[12:00:00.000] [E] failed", QColor(0xEF5350)},
    {"WarningAndErrorIsRed", "[W] slow then [E] failed", QColor(0xEF5350)},
    {"Warning", "[W] slow", QColor(0xFFA726)},
    {"DebugIsBlue", "[D] detail", QColor(0x42A5F5)},
    {"VerboseSameBlueAsDebug", "[V] more", QColor(0x42A5F5)},
    {"InfoTakesTheThemeColour", "[I] started", std::nullopt},
};

class LogLineColours : public testing::TestWithParam<ColourCase> {};

TEST_P(LogLineColours, FirstTagInTableOrderDecides) {
    EXPECT_EQ(logLineColor(QString::fromLatin1(GetParam().line)), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Table, LogLineColours, testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

// The tooltip carries the name of the current mode, so it must change along with the setting, and
// the button must refuse presses until the change is through.
TEST_F(DashboardTest, RouteModeControlNamesTheModeAndIsLockedWhileAChangeRuns) {
    signedInMember();
    auto* page = open();
    ASSERT_TRUE(find("route-mode-control"));
    auto* control = find<IconButton>("route-mode-info");
    ASSERT_TRUE(control);
    EXPECT_EQ(control->tooltip(), QStringLiteral("Routing Mode · Smart Routing"));
    // Started without waiting for its end, so the next line sees the button while the change is
    // still running. Running it to completion here would skip the locked state.
    detach(page->connectFlow()->changeRouteMode(true), "route");
    EXPECT_FALSE(control->isEnabled());
    settle(20);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->tooltip(), QStringLiteral("Routing Mode · Global Routing"));
}

TEST_F(DashboardTest, GuestSeesTheSignUpCardThatOpensRegistrationOnTop) {
    auto& guest = backend->addAccount(QStringLiteral("guest@example.test"), {}, QStringLiteral("secret"));
    // Set before the login, so the account data that the login brings in already says guest.
    guest.status = QStringLiteral("guest");
    DiagnosisTexts texts;
    ASSERT_TRUE(run(provider->login(QStringLiteral("guest@example.test"), QStringLiteral("secret"), {}, {}, texts)));
    open();
    auto* card = find("guest-sign-up-card");
    ASSERT_TRUE(card && card->isVisibleTo(root.get()));
    find<QAbstractButton>("guest-sign-up-button")->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/register"));
    // Being able to go back tells a pushed page from one that replaced the dashboard; the location
    // alone would be the same for both.
    EXPECT_TRUE(router->canPop()) << "pushed over the dashboard";
}

// The two flags are independent: show_warning brings the line up, over_quota gives it the error
// colour. Each edit reaches the page only through refreshMembership.
TEST_F(DashboardTest, UsageLineAppearsWithTheWarningInTheErrorColourOverQuota) {
    auto& account = signedInMember();
    open();
    EXPECT_FALSE(find("usage-line")->isVisibleTo(root.get()));
    account.membership["usage"]["show_warning"] = true;
    account.membership["usage"]["over_quota"] = true;
    // The line counts in units of 10^9 bytes: 120'000'000'000 gives 120G, whereas units of 2^30
    // would give about 112.
    account.membership["usage"]["month_bytes"] = 120'000'000'000LL;
    run(provider->refreshMembership());
    settle();
    ASSERT_TRUE(find("usage-line")->isVisibleTo(root.get()));
    auto* usage = find<QLabel>("usage-line-text");
    EXPECT_EQ(usage->text(), QStringLiteral("Monthly Usage Limit: 120G/100G"));
    EXPECT_EQ(usage->palette().color(QPalette::WindowText), ActiveTheme::instance().colors().error);
    account.membership["usage"]["over_quota"] = false;
    run(provider->refreshMembership());
    settle();
    EXPECT_NE(usage->palette().color(QPalette::WindowText), ActiveTheme::instance().colors().error) << "dimmed under the quota";
}

// Opening the page starts one round of probes by itself. A refresh loads the server list and then
// probes again, with a new progress count.
TEST_F(DashboardTest, ServersAreProbedOnceAfterTheFirstFrameAndAgainOnRefresh) {
    signedInMember();
    auto* page = open();
    settle(20);
    ASSERT_TRUE(page->autoProbeProgress());
    EXPECT_EQ(page->autoProbeProgress()->total, 3);
    // Counted after the first round has settled, so the difference below belongs to the refresh
    // alone.
    const auto serverReads = requestsTo("GET", "/v1/public/server");
    run(page->refreshDashboard());
    EXPECT_EQ(requestsTo("GET", "/v1/public/server"), serverReads + 2) << "the refresh's own load, then the probe's";
    EXPECT_TRUE(page->serversProbed());
    // Still 3 and not 6, because the second round replaces the first one's count.
    EXPECT_EQ(page->autoProbeProgress()->total, 3);
    EXPECT_EQ(find<QWidget>("zone-row")->findChild<ZoneRow*>()->valueText(), QStringLiteral("Smart Selection"));
    settle(20);
    const auto* badge = find<QWidget>("zone-row")->findChild<Badge*>(QStringLiteral("latency-badge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(page->autoProbeProgress()->finished, 3);
    // Every probe ended: the mark is a signal icon in its colour, no longer the waiting spinner.
    const LatencyBadgeLook look = latencyBadgeLook(page->autoProbeProgress());
    ASSERT_FALSE(look.spinner);
    EXPECT_EQ(badge->text(), look.text);
    EXPECT_EQ(badge->view().style().textColor(ActiveTheme::instance().theme()), look.color) << "the row's mark follows each result";
}

// The zone row taps as every kit surface does: a press and release inside, or a key.
TEST_F(DashboardTest, TheZoneRowOpensTheZoneSheetOnAClickOrAKey) {
    signedInMember();
    open();
    settle(20);
    auto* row = find<QWidget>("zone-row");
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(settleUntil([&] { return !modals().isEmpty(); }));
    EXPECT_TRUE(modals().front()->findChild<RowList*>(QStringLiteral("zone-picker")));
    // The first sheet must be gone before the key is tried; otherwise the second wait would be
    // satisfied by the sheet the click had opened.
    modals().front()->close();
    ASSERT_TRUE(settleUntil([&] { return modals().isEmpty(); }));

    // Focus comes first, as the row has to answer to the keyboard alone here, without a click to
    // prepare it.
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    ASSERT_TRUE(settleUntil([&] { return !modals().isEmpty(); }));
    EXPECT_TRUE(modals().front()->findChild<RowList*>(QStringLiteral("zone-picker")));
}

}  // namespace
}  // namespace qm::test
