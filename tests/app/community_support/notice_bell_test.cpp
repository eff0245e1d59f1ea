/*
 * Tests the notice bell inside a running app: when it asks for the unread count, what its badge
 * shows, where a tap leads and when the pop-up opens. The tests place bells on the current page,
 * move the clock and the app's lifecycle by hand, and count the requests that result. Requests
 * finish asynchronously, so the steps wait for a condition or settle the UI before they check
 * anything. Several tests place more than one bell at once, because the request limit and the
 * pop-up are shared by the whole process.
 */
#include "app/community/notice_bell.h"
#include "app/community/notice_popup_dialog.h"
#include "app/kit/dialog_body.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "tests/app/community_support/community_fixture.h"

#include "platform/toolkit/ui/app_lifecycle.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class NoticeBellTest : public CommunityFixture {
protected:
    // The page owns the bell through Qt parenting, so a test deletes one itself only when it wants
    // the bell gone while the page stays. A different x keeps several bells from covering each
    // other.
    NoticeBell* placeBell(int x = 0) {
        auto* bell = new NoticeBell(page());
        bell->move(x, 0);
        bell->show();
        return bell;
    }

    std::size_t countRequests() const { return requestsTo("GET", "/v1/notices/unread-count"); }

    // Goes through inactive first, so that resumed is a real change of state and not a repeat of
    // the current one.
    void returnToForeground() {
        ui::AppLifecycle::instance()->setState(ui::LifecycleState::inactive);
        ui::AppLifecycle::instance()->setState(ui::LifecycleState::resumed);
        settleUi(2);
    }

    // Returns the id the backend gave the new notice. The clock moves a minute first so that
    // notices added in a row get different times, and the id is read from the last entry, which
    // relies on the list ending with the newest notice.
    QString addNotice(const char* title) {
        clock.advance(1min);
        backend->addNotice(QString::fromLatin1(title), QStringLiteral("Details of ") + QString::fromLatin1(title));
        return QString::fromStdString(drive(api->fetchNotices())["data"]["notices"].back()["id"].get<std::string>());
    }

    // Gives an empty string when the label is missing, so a comparison fails with a readable
    // message instead of reading through a null pointer.
    QString popupText(const char* key) {
        auto* label = find<QLabel>(QString::fromLatin1(key));
        return label ? label->text() : QString();
    }
};

TEST_F(NoticeBellTest, RefreshesAfterFirstFrameThenEvery300sAndOnResumeAtMostOnceAMinuteForAllBells) {
    signedIn();
    // Leaves nothing unread, so no pop-up gets in the way while requests are counted.
    drive(api->markAllNoticesRead());
    go(QStringLiteral("/dashboard"));
    // A QPointer turns null if the page destroys its bell first, which keeps the deletes below
    // from freeing a bell twice.
    QPointer first = placeBell(0);
    QPointer second = placeBell(60);
    ASSERT_TRUE(settleUntil([&] { return countRequests() == 2; })) << "each bell asks once after its first frame";

    advanceSlowly(300s);
    ASSERT_TRUE(settleUntil([&] { return countRequests() == 3; }));
    // The wait above ends as soon as the count reaches 3. Settling once more gives a second
    // request from the other bell's timer the time to show up.
    settleUi();
    EXPECT_EQ(countRequests(), 3u) << "two timers, one request";

    returnToForeground();
    returnToForeground();
    settleUi();
    EXPECT_EQ(countRequests(), 3u) << "resumed within a minute of the last request";
    // Puts the last request just over a minute back. Of the two returns that follow, only one may
    // ask, taking the count from 3 to 4.
    advanceSlowly(61s);
    returnToForeground();
    returnToForeground();
    ASSERT_TRUE(settleUntil([&] { return countRequests() == 4; }));
    settleUi();
    EXPECT_EQ(countRequests(), 4u);

    delete first;
    delete second;
    // Two full timer periods pass, so a timer that outlived its bell would have asked again.
    advanceSlowly(600s);
    returnToForeground();
    settleUi();
    EXPECT_EQ(countRequests(), 4u) << "a removed bell's timer and observer are gone";
}

TEST_F(NoticeBellTest, BadgeFollowsTheCountAndTapOpensNoticesOrSignIn) {
    signOut();
    go(QStringLiteral("/dashboard"));
    QPointer signedOut = placeBell();
    settleUi();
    EXPECT_FALSE(signedOut->findChild<QWidget*>(QStringLiteral("notice-unread-badge"))->isVisible());
    tap(signedOut->findChild<QWidget*>(QStringLiteral("notice-bell-button")));
    EXPECT_EQ(root->router()->location(), QStringLiteral("/login"));

    userSignedIn();
    drive(api->markAllNoticesRead());
    go(QStringLiteral("/dashboard"));
    auto* bell = placeBell();
    // The notices are added before the UI settles again, so the new bell's count can reach 6
    // without waiting for a timer.
    for (int i = 0; i < 6; ++i) backend->addNotice(QStringLiteral("Maintenance"), QStringLiteral("Tonight."));
    ASSERT_TRUE(settleUntil([&] { return bell->shownCount() == 6; }));
    const auto* badge = bell->findChild<QWidget*>(QStringLiteral("notice-unread-badge"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(bell->findChild<QWidget*>(QStringLiteral("notice-bell-button"))->accessibleDescription(), QStringLiteral("6"));
    // Unread notices also bring up the pop-up, and an open modal would take the tap meant for the
    // bell.
    for (auto* modal : modals()) modal->close();
    settleUi();
    tap(bell->findChild<QWidget*>(QStringLiteral("notice-bell-button")));
    EXPECT_EQ(root->router()->location(), QStringLiteral("/notices"));
}

TEST_F(NoticeBellTest, TwoBellsOpenOnePopupWithTheNewestAndNeverShowSeenNoticesAgain) {
    addNotice("Older");
    const QString newest = addNotice("Newest");
    userSignedIn();
    go(QStringLiteral("/dashboard"));
    placeBell(0);
    placeBell(60);
    ASSERT_TRUE(settleUntil([&] { return !modals().isEmpty(); }));
    settleUi();
    ASSERT_EQ(modals().size(), 1) << "one pop-up for the whole process";
    EXPECT_TRUE(find(QStringLiteral("notice-popup-item-") + newest));
    EXPECT_EQ(modals().first()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notice-popup-item-"))).size(), 1);
    // The account already has one notice of its own, so the two added here make three unread: one
    // is shown and two are counted as more.
    EXPECT_EQ(popupText("notice-popup-more-unread"), QStringLiteral("2 more unread in your inbox"));
    const QString key = seenNoticeIdsKey(provider());
    EXPECT_TRUE(key.endsWith(QLatin1Char('.') + provider().userId())) << key.toStdString();
    // All three ids are stored, not just the one shown, so the two that were only counted will not
    // pop up later either.
    EXPECT_EQ(KeyValueStore::shared().getStringList(key).value_or(QStringList()).size(), 3);
    tap(find(QStringLiteral("notice-popup-close-button")));
    ASSERT_TRUE(settleUntil([&] { return modals().isEmpty(); }));
    EXPECT_FALSE(NoticePopupStore::popupInProgress());

    // The count grows again: only the notice no pop-up has covered shows, with no "more" line.
    const QString later = addNotice("Later");
    // Takes the last count request more than a minute back; otherwise the return to the foreground
    // would not ask again and the new notice would go unnoticed.
    advanceSlowly(61s);
    returnToForeground();
    ASSERT_TRUE(settleUntil([&] { return !modals().isEmpty(); }));
    EXPECT_TRUE(find(QStringLiteral("notice-popup-item-") + later));
    EXPECT_FALSE(find(QStringLiteral("notice-popup-item-") + newest));
    EXPECT_FALSE(find(QStringLiteral("notice-popup-more-unread")));

    tap(find(QStringLiteral("notice-popup-view-all")));
    ASSERT_TRUE(settleUntil([&] { return root->router()->location() == QStringLiteral("/notices"); }));
    EXPECT_TRUE(modals().isEmpty());
}

TEST_F(NoticeBellTest, AlreadySeenNoticesAtAnAlreadyReloadedCountMakeNoRequest) {
    userSignedIn();
    go(QStringLiteral("/dashboard"));
    placeBell();
    ASSERT_TRUE(settleUntil([&] { return !modals().isEmpty(); }));
    // Closing the pop-up without opening the inbox leaves its notices unread but already seen,
    // which is the state the rest of the test needs.
    modals().first()->close();
    settleUi();

    // A new bell sees the same count as new, but every unread notice was covered already:
    // it reloads the notices once for this count, and a later bell does not.
    const std::size_t loads = requestsTo("GET", "/v1/notices");
    placeBell(60);
    ASSERT_TRUE(settleUntil([&] { return requestsTo("GET", "/v1/notices") == loads + 1; }));
    placeBell(120);
    // A request that must not come cannot be waited for, so the UI is given a long time to make
    // one before the count is compared.
    settleUi(40);
    EXPECT_TRUE(modals().isEmpty());
    EXPECT_EQ(requestsTo("GET", "/v1/notices"), loads + 1);
}

// A bell on a tab that is not rebuilt on a resize kept the box it was built with.
TEST_F(NoticeBellTest, BellBoxFollowsTheMetricsLikeABellBuiltAtTheNewSize) {
    // The first bell is built with the narrow metrics and stays in place while they change; the
    // second is built after the change and serves as the model for size, button and badge.
    updateResponsiveMetrics(MetricsMedia{390, 844, 1});
    auto* kept = placeBell();
    updateResponsiveMetrics(MetricsMedia{1600, 1000, 1});
    auto* fresh = placeBell(100);
    const auto buttonOf = [](NoticeBell* bell) { return bell->findChild<QWidget*>(QStringLiteral("notice-bell-button"))->geometry(); };
    const auto badgeOf = [](NoticeBell* bell) { return bell->findChild<QWidget*>(QStringLiteral("notice-unread-badge"))->geometry(); };
    EXPECT_GT(fresh->width(), 46);
    EXPECT_EQ(kept->size(), fresh->size());
    EXPECT_EQ(buttonOf(kept), buttonOf(fresh));
    EXPECT_EQ(badgeOf(kept), badgeOf(fresh));
}

TEST_F(NoticeBellTest, PopupLooks) {
    Notice notice;
    notice.id = QStringLiteral("n-1");
    notice.title = QStringLiteral("Scheduled maintenance");
    notice.content = QStringLiteral("Servers in Frankfurt restart tonight at 02:00 UTC.\n<b>Not bold</b>: notices are plain text.");
    notice.created = clock.nowUtcMs();
    for (const auto& [look, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
        useTheme(mode);
        for (const auto& [size, width] : {std::pair{"narrow", 390}, std::pair{"wide", 1280}}) {
            setSize(width, 800);
            auto* dialog = ui::ModalDialog::open(page(), noticePopupDialog({notice}, {}, 4, page()));
            settleUi();
            // Each picture is named after its theme and width, such as notice_popup_dark_wide. The
            // check itself only rules out a blank one.
            EXPECT_FALSE(isBlank(render(*root, QStringLiteral("notice_popup_%1_%2").arg(QLatin1String(look), QLatin1String(size)))));
            // A QLabel guesses the format by default and would turn the <b> in the notice into
            // bold text. With no name given, findChild returns the first label it finds.
            EXPECT_EQ(dialog->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively)->textFormat(), Qt::PlainText);
            dialog->close();
            settleUi();
        }
    }
}

}  // namespace
}  // namespace qm::test
