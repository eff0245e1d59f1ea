/*
 * Drives the whole app root through its router, tabs and overlays, and checks what a user would
 * meet: guarded pages, the wide and narrow shell, right-to-left layout, notices, and the window
 * title. Most tests go to a location, let the fixture settle queued work and virtual time, then
 * read the router, the widget tree or a rendered image. Several destroy the root halfway to show
 * that late answers, shared state and closing pages cope with it. The last test needs no root and
 * builds the title updater alone.
 */
#include "app/community/notice_bell.h"
#include "app/connection/core_channel_client.h"
#include "app/connection/node_selection.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/l10n/localization_scope.h"
#include "app/shell/bottom_navigation_bar.h"
#include "app/kit/active_theme.h"
#include "app/kit/brand_header.h"
#include "app/shell/app_root.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/root_navigator_key.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/shell/navigation_shell.h"
#include "app/shell/window_title_updater.h"
#include "common/log.h"
#include "platform/toolkit/method_channel.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/connection_core/fake_host.h"
#include "tests/app/shell/app_root_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace qm::test {
namespace {

class AppRootTest : public AppRootFixture {
protected:
    // Returns every modal on the root's overlay host, so the notice pop-up and the rating sheet
    // count here as well as the session notice.
    QList<ui::ModalOverlay*> notices() const { return ui::OverlayHost::of(root.get())->modals(); }
};

// "/Shop" is not the shop tab's "/shop", which the tests below open while signed out.
const char* const kProtected[] = {"/wallet", "/order", "/device", "/referral", "/notices", "/support", "/user",
                                  "/profile/edit", "/Shop"};

TEST_F(AppRootTest, GuardSendsSignedOutUserFromEveryProtectedPageToLogin) {
    for (const char* path : kProtected) {
        // Each round starts away from the login page; otherwise the "/login" left by the round
        // before could pass for a redirect.
        go(QStringLiteral("/dashboard"));
        EXPECT_EQ(go(QString::fromLatin1(path)), QStringLiteral("/login")) << path;
    }
    // The profile tab itself is open to a signed-out user. The location keeps the query, while the
    // state's path drops it.
    EXPECT_EQ(go(QStringLiteral("/profile?showLoginGuide=true")), QStringLiteral("/profile?showLoginGuide=true"));
    EXPECT_EQ(root->router()->currentState().path, QStringLiteral("/profile"));
    go(QStringLiteral("/about"));
    EXPECT_EQ(root->router()->currentState().path, QStringLiteral("/dashboard"));
}

TEST_F(AppRootTest, GuardLetsSignedInUserThrough) {
    signedIn();
    for (const char* path : {"/wallet", "/order", "/device", "/referral", "/notices", "/support", "/user"})
        EXPECT_EQ(go(QString::fromLatin1(path)), QString::fromLatin1(path));
}

TEST_F(AppRootTest, ShellIsWideFrom960AndNarrowBelow) {
    go(QStringLiteral("/dashboard"));
    // One width on each side of the limit: 959 must give the bottom bar, 960 the top bar.
    for (double width : {959.0, 960.0}) {
        setWidth(width);
        auto* shell = root->findChild<NavigationShell*>();
        ASSERT_TRUE(shell);
        EXPECT_EQ(shell->isWide(), width >= 960) << width;
        // The root is not shown in this test, so isVisible() would be no use; isVisibleTo() tells
        // whether the bar would appear if the shell did.
        EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("bottom-navigation-bar"))->isVisibleTo(shell), width < 960);
        EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("navigation-top-bar"))->isVisibleTo(shell), width >= 960);
        const QImage shot = render(*root, width >= 960 ? QStringLiteral("shell_wide") : QStringLiteral("shell_narrow"));
        EXPECT_FALSE(isBlank(shot));
        EXPECT_EQ(root->findChild<QLabel*>(QStringLiteral("brand-title"))->text(), QStringLiteral("Quillmoor"))
            << "the shell's texts were read before it was below the catalogue";
        EXPECT_EQ(root->findChild<QAbstractButton*>(QStringLiteral("tab-button-2"))->text(), QStringLiteral("Profile"));
    }
}

// Before, a message bar lay over the tab labels in a short window.
TEST_F(AppRootTest, MessageBarFloatsAboveTheTabBarInTheSmallestWindow) {
    root->show();
    go(QStringLiteral("/dashboard"));
    // 728 is below 960, so the narrow shell with its bottom bar is in use, and a height of 450
    // leaves the message bar little room.
    setWidth(728, 450);
    auto* tabBar = root->findChild<QWidget*>(QStringLiteral("bottom-navigation-bar"));
    ASSERT_TRUE(tabBar && tabBar->isVisible());
    showInfoMessage(root->findChild<NavigationShell*>(), QStringLiteral("Copied"));
    settleUi();
    const ui::MessageBar* bar = ui::OverlayHost::of(root.get())->messageBars()->current();
    ASSERT_TRUE(bar);
    // A widget's own geometry is relative to its parent, so the tab bar is mapped into the root's
    // coordinates first.
    const QRect tabs(tabBar->mapTo(root.get(), QPoint(0, 0)), tabBar->size());
    EXPECT_FALSE(bar->geometry().intersects(tabs)) << bar->geometry().bottom() << " over " << tabs.top();
    EXPECT_TRUE(root->rect().contains(bar->geometry()));
}

TEST_F(AppRootTest, ArabicLaysTheShellOutRightToLeftWithTheFirstTabOnTheRight) {
    // Chosen the way the language picker does, so later settings changes keep it.
    SettingsStore* settings = findSettingsStore(root->findChild<WindowTitleUpdater*>());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(drive(settings->setLanguage(QStringLiteral("ar"))));
    settleUi();
    go(QStringLiteral("/dashboard"));
    settleUi();
    ASSERT_EQ(root->layoutDirection(), Qt::RightToLeft);

    auto* bar = root->findChild<BottomNavigationBar*>();
    ASSERT_TRUE(bar);
    const QImage narrow = render(*root, QStringLiteral("shell_narrow_ar"));
    // The selected first tab's pill, found by its colour along the bar's pill row.
    const QRect barRect(bar->mapTo(root.get(), QPoint(0, 0)), bar->size());
    // The cell's rectangle is in the bar's coordinates; moving it by the bar's corner puts it in
    // the root's, like the pixels scanned below.
    const QRect first = bar->destinationRect(0).translated(barRect.topLeft());
    const QColor pill = ActiveTheme::instance().colors().secondaryContainer;
    int pillPixels = 0;
    double pillX = 0;
    // Only the upper half of the bar is scanned, and only exact colour matches count, so blended
    // edge pixels are left out. Image pixels are read at widget coordinates, which needs a render
    // of one pixel per unit.
    for (int y = barRect.top(); y < barRect.top() + barRect.height() / 2; ++y)
        for (int x = barRect.left(); x <= barRect.right(); ++x)
            if (narrow.pixelColor(x, y) == pill) {
                ++pillPixels;
                pillX += x;
            }
    ASSERT_GT(pillPixels, 0) << "no selected pill drawn";
    // The mean x of the matching pixels stands for the pill's centre. For a bar 420 wide starting
    // at 0, it must lie beyond 280, in the right-hand third, and the cell below must start beyond
    // 210.
    EXPECT_GT(pillX / pillPixels, barRect.left() + barRect.width() * 2 / 3.0) << "the first tab sits on the right";
    EXPECT_GT(first.left(), barRect.left() + barRect.width() / 2);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->destinationRect(1).center());
    settleUi();
    EXPECT_EQ(root->router()->location(), QStringLiteral("/shop")) << "a tap in the middle cell opens the second tab";
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, bar->height() / 2));
    settleUi();
    // Only the part before "?" is compared, so "/profile?showLoginGuide=true" would count as
    // "/profile".
    EXPECT_EQ(root->router()->location().section(QLatin1Char('?'), 0, 0), QStringLiteral("/profile"))
        << "the leftmost cell is the last tab";

    // 1280 is past the 960 limit, so the same order is now checked on the wide shell: tab 0 must
    // have a larger x than tab 2.
    setWidth(1280);
    go(QStringLiteral("/dashboard"));
    auto* dashboardTab = root->findChild<QWidget*>(QStringLiteral("tab-button-0"));
    auto* profileTab = root->findChild<QWidget*>(QStringLiteral("tab-button-2"));
    EXPECT_GT(dashboardTab->mapTo(root.get(), QPoint(0, 0)).x(), profileTab->mapTo(root.get(), QPoint(0, 0)).x());
    const QImage wide = render(*root, QStringLiteral("shell_wide_ar"));
    EXPECT_FALSE(isBlank(wide));
}

TEST_F(AppRootTest, SelectingTabsMovesBetweenThemAndTheCurrentTabDoesNothing) {
    go(QStringLiteral("/profile?showLoginGuide=true"));
    auto* shell = root->findChild<NavigationShell*>();
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->currentIndex(), 2);
    // Tab 2 is already open, and the query that survives shows the router was not sent to the bare
    // tab path.
    shell->selectTab(2);
    settleUi();
    EXPECT_EQ(root->router()->location(), QStringLiteral("/profile?showLoginGuide=true"));
    shell->selectTab(1);
    settleUi();
    EXPECT_EQ(root->router()->location(), QStringLiteral("/shop"));
    EXPECT_EQ(shell->currentIndex(), 1);
}

// The tab pages reach the community's bell and the connection's rating sheet only through the
// links the root hands down; a page without them would show a header with no bell.
TEST_F(AppRootTest, EveryTabHeaderCarriesTheNoticeBellAndTheProfileOpensTheRatingSheet) {
    // SetUp cleared the backend's notices, so without this one the dashboard would have no pop-up
    // to wait for.
    backend->addNotice(QStringLiteral("Welcome"), QStringLiteral("New servers in Singapore."));
    signedIn();  // the profile offers the rating to a signed-in user
    root->show();
    // A new user's dashboard puts up the service's notice pop-up once its answer is in; closed
    // first, so that what the profile opens stands alone.
    go(QStringLiteral("/dashboard"));
    // The answer comes over the loopback service in real time, which settleUi() alone does not
    // wait for.
    ASSERT_TRUE(settleUntil([&] { return !notices().isEmpty(); }));
    ASSERT_EQ(notices().first()->content()->objectName(), QStringLiteral("notice-popup-dialog"));
    notices().first()->close();
    settleUi();
    for (const char* path : {"/dashboard", "/shop", "/profile"}) {
        go(QString::fromLatin1(path));
        QList<BrandHeader*> shown;
        // The search also finds headers on pages that are built but hidden, so only the visible
        // one is counted.
        for (BrandHeader* header : root->findChildren<BrandHeader*>())
            if (header->isVisible()) shown.push_back(header);
        ASSERT_EQ(shown.size(), 1) << path;
        EXPECT_TRUE(shown.front()->findChild<NoticeBell*>()) << path;
    }

    QWidget* rate = nullptr;
    for (QWidget* entry : root->findChildren<QWidget*>(QStringLiteral("profile-rate-speed-entry")))
        if (entry->isVisible()) rate = entry;
    ASSERT_TRUE(rate);
    QTest::mouseClick(rate, Qt::LeftButton, {}, rate->rect().center());
    settleUi();
    // Exactly one modal proves both that the pop-up is gone and that the click opened a single
    // sheet.
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices().first()->content()->objectName(), QStringLiteral("rating-sheet"));
}

TEST_F(AppRootTest, TwoUnauthorisedAnswersInOneFrameShowOneNotice) {
    go(QStringLiteral("/dashboard"));
    // Nothing settles between the two calls, so the second comes before the first has had a frame
    // to show its notice.
    sessionNoticeHook();
    sessionNoticeHook();
    settleUi();
    ASSERT_EQ(notices().size(), 1);
    EXPECT_FALSE(notices().first()->findChild<QAbstractButton*>(QStringLiteral("session-notice-cancel")))
        << "no stored configuration: nothing to stay signed in for";

    notices().first()->close();  // a tap on the barrier
    settleUi();
    // Closing by any route must clear this state, or the next trigger would be taken for a repeat
    // and show nothing.
    EXPECT_FALSE(root->noticeShowing());
    sessionNoticeHook();
    settleUi();
    EXPECT_EQ(notices().size(), 1) << "a later trigger shows the notice again";
}

TEST_F(AppRootTest, LoginAgainDropsTheSignInAndOpensLogin) {
    signedIn();
    go(QStringLiteral("/wallet"));
    sessionNoticeHook();
    settleUi();
    ASSERT_EQ(notices().size(), 1);
    auto* login = notices().first()->findChild<QAbstractButton*>(QStringLiteral("session-notice-login"));
    ASSERT_TRUE(login);
    // The click has three effects to check: the router moves to login, the API forgets the
    // sign-in, and the notice counts as closed.
    login->click();
    settleUi();
    EXPECT_EQ(root->router()->location(), QStringLiteral("/login"));
    EXPECT_FALSE(api->isSignedIn());
    EXPECT_FALSE(root->noticeShowing());
}

TEST_F(AppRootTest, TitleIsSentOnceWhileItStaysTheSame) {
    settleUi();
    // SetUp has already resized and settled the root many times, yet the handler must have
    // recorded a single title.
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Quillmoor")}));
    auto* updater = root->findChild<WindowTitleUpdater*>();
    ASSERT_TRUE(updater);
    // Asks for an update directly, so that it is the updater's own comparison that holds the title
    // back.
    updater->updateTitle();
    settleUi();
    EXPECT_EQ(titles.size(), 1u) << "an unchanged title is not sent again";
}

TEST_F(AppRootTest, ClosingWhileTheReferralPageWaitsLeavesItsLateAnswersNothingToTouch) {
    signedIn();
    const Route code{"GET", QStringLiteral("/v1/affiliate")};
    // The three-second delay keeps the page's request unanswered while the root is destroyed.
    service.on(code, [this](const RecordedRequest& request) { return backend->answer(request).after(std::chrono::seconds(3)); });
    root->show();  // the page loads after its first frame
    go(QStringLiteral("/referral"));
    ASSERT_TRUE(settleUntil([&] { return !service.requestsTo(code).empty(); })) << "the page asked for nothing";

    // The fixture's TearDown resets the root again, which does nothing on an empty pointer. The
    // API and the service belong to the base fixture and outlive it.
    root.reset();
    // A later ask of the same comes back after the held answer was taken in.
    drive(api->getReferralCode());
    settleUi();
    // One request from the page and one from the direct call above; a third would mean something
    // asked again after the close.
    EXPECT_EQ(service.requestsTo(code).size(), 2u);
}

TEST_F(AppRootTest, ClosingDetachesNodeSelectionFromTheRootsObjects) {
    ASSERT_TRUE(findApiProvider(root->findChild<WindowTitleUpdater*>()));  // made on first use, attaching node selection
    settleUi();
    // The fixture's host answers the tunnel status with "STOPPED", so an attached node selection
    // reads the tunnel as down.
    ASSERT_TRUE(NodeSelection::instance().isTunnelDown()) << "the root attached node selection to its tunnel provider";
    root.reset();
    // Node selection is a single shared instance that outlives the root. Once detached it has no
    // tunnel to read and answers false, so a true here would come from the old provider.
    EXPECT_FALSE(NodeSelection::instance().isTunnelDown()) << "node selection still reads the closed root's tunnel provider";
}

// A page may write a setting as it closes; the root being torn down around it must not hear it.
TEST_F(AppRootTest, ASettingWrittenAsThePagesCloseDoesNotReachTheClosingRoot) {
    go(QStringLiteral("/dashboard"));
    SettingsStore* settings = findSettingsStore(root->router()->topPage());
    ASSERT_TRUE(settings);
    // The settings store is the connection's context object, so Qt drops the connection if the
    // store dies before the page. The theme is flipped rather than set to a fixed value, so the
    // write is a real change whatever the current mode.
    QObject::connect(root->router()->topPage(), &QObject::destroyed, settings, [settings] {
        detach(settings->setThemeMode(settings->themeMode() == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark), "test");
    });
    // Nothing is checked afterwards: the test passes if the teardown, with the write inside it,
    // runs to its end.
    root.reset();
}

TEST(WindowTitleUpdater, RegressionRefusedTitleIsLoggedInsteadOfRaised) {
    FakeHost host;
    toolkit::MethodChannel branding{WindowTitleUpdater::kChannel, host.host};
    branding.setMethodCallHandler([](const toolkit::MethodCall&, toolkit::MethodReply reply) {
        reply.error(QStringLiteral("invalid_title"), QStringLiteral("A title is required"), {});
    });
    // The capture starts before the updater exists, so a refusal of its very first title is
    // recorded too.
    log::Capture capture;
    WindowTitleUpdater updater(nullptr, host.app);
    // The title call and its refusal travel as queued work, so a few rounds are run before the log
    // is read.
    for (int i = 0; i < 5; ++i) test::settle();
    EXPECT_TRUE(capture.lines().join(u'\n').contains(QStringLiteral("invalid_title"))) << capture.lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace qm::test
