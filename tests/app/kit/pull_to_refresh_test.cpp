/*
 * Drives a PullToRefresh wrapped round a 60-row list with mouse events, on a virtual clock that
 * moves when a test advances it. A drag past the dead zone opens the pull, a release at 120 or
 * more starts the reload coroutine, and the reload waits until the test completes gate. That lets
 * a test stop between the stages and check the pull distance, the refreshing flag and the count of
 * reloads.
 */
#include "app/kit/active_theme.h"
#include "app/kit/logo_pull_indicator.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "common/log.h"
#include "support/render.h"

#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace qm {
namespace {

constexpr int kX = 200;
constexpr int kStartY = 100;

class PullToRefreshTest : public testing::Test {
protected:
    PullToRefreshTest() {
        Clock::setInstance(&clock);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{400, 600, 1});
        list = new QListWidget;
        for (int i = 0; i < 60; ++i) list->addItem(QStringLiteral("Row %1").arg(i));
        wrapper = new PullToRefresh(list, [this]() -> QCoro::Task<> { return reload(); },
                                    QStringLiteral("assets/logo.png"));
        wrapper->resize(400, 600);
        wrapper->show();
    }
    // A test that deletes wrapper itself must set it to null, or it is deleted twice here. The
    // clock is uninstalled after the wrapper has gone and before the member clock is destroyed.
    ~PullToRefreshTest() override {
        delete wrapper;
        Clock::setInstance(nullptr);
    }

    // Counts on entry, so reloads tells how many reloads began, not how many ended. failReload is
    // read after the gate opens.
    QCoro::Task<> reload() {
        ++reloads;
        const Shared<void> wait = gate;
        co_await wait;
        if (failReload) throw std::runtime_error("offline");
    }

    QWidget* viewport() const { return list->viewport(); }
    // The list moves down with the pull, so travel is measured on the screen and turned back into
    // viewport coordinates for each event: with the list already 10 down, a travel of 251 becomes
    // y = 100 + 251 - 10 = 341.
    QPoint local(int screenY) const { return viewport()->mapFromGlobal(QPoint(viewport()->mapToGlobal(QPoint(kX, 0)).x(), screenY)); }

    void press() {
        startY = viewport()->mapToGlobal(QPoint(kX, kStartY)).y();
        QTest::mousePress(viewport(), Qt::LeftButton, {}, QPoint(kX, kStartY));
    }
    void moveBy(int travel) { QTest::mouseMove(viewport(), local(startY + travel)); }
    // Moves time on and lets the continuations that animations resume through the event loop run.
    void advance(int ms) {
        clock.advance(Millis(ms));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Press, move the finger down `travel` beyond the dead zone's start in steps, release.
    void pullBy(int travel) {
        // The move to 11 opens the pull at zero, so the travel after it counts by half:
        // pullBy(240) gives 120. The button is still down on return.
        press();
        moveBy(11);
        moveBy(11 + travel);
    }

    VirtualClock clock;
    QListWidget* list;
    PullToRefresh* wrapper;
    Shared<void> gate;
    bool failReload = false;
    int reloads = 0;
    int startY = 0;
};

TEST_F(PullToRefreshTest, FingerTravelMapsToThePullAfterTheDeadZone) {
    // The steps share one press, so their order matters. The pull is (travel - 11) / 2 up to 160:
    // 251 gives 120, while 411 would give 200 and is capped. A move back above the start leaves it
    // at 160.
    struct Step { int travel; double pull; };
    // The first 10 below the start do not count; from 11 the pull starts there at half the travel.
    const Step steps[] = {{5, 0}, {10, 0}, {11, 0}, {31, 10}, {251, 120}, {411, 160}, {900, 160}, {-50, 160}};
    press();
    for (const auto& step : steps) {
        moveBy(step.travel);
        EXPECT_DOUBLE_EQ(wrapper->pullDistance(), step.pull) << "travel " << step.travel;
    }
    EXPECT_EQ(list->geometry().top(), 160);
}

TEST_F(PullToRefreshTest, ReleaseAtTheTriggerReloadsHeldAtHundredThenReturns) {
    pullBy(240);
    ASSERT_DOUBLE_EQ(wrapper->pullDistance(), 120);
    EXPECT_EQ(pullHintText({wrapper->pullDistance(), 1, false, 0}), QStringLiteral("Release to refresh"));
    QTest::mouseRelease(viewport(), Qt::LeftButton);
    EXPECT_TRUE(wrapper->isRefreshing());
    EXPECT_EQ(reloads, 1);
    advance(400);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 100);

    // A touch during the reload is ignored.
    pullBy(300);
    QTest::mouseRelease(viewport(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 100);
    EXPECT_EQ(reloads, 1);

    gate.complete();
    // The flag stays up until the list is back, which takes 400 ms: 200 is on the way, 408 past
    // the end.
    EXPECT_TRUE(wrapper->isRefreshing());
    advance(200);
    EXPECT_GT(wrapper->pullDistance(), 0);
    EXPECT_LT(wrapper->pullDistance(), 100);
    advance(208);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 0);
    EXPECT_FALSE(wrapper->isRefreshing());
}

TEST_F(PullToRefreshTest, ReleaseShortOfTheTriggerReturnsOverFourHundredMilliseconds) {
    // 238 / 2 = 119, one short of the trigger.
    pullBy(238);
    ASSERT_DOUBLE_EQ(wrapper->pullDistance(), 119);
    QTest::mouseRelease(viewport(), Qt::LeftButton);
    EXPECT_FALSE(wrapper->isRefreshing());
    advance(208);
    EXPECT_GT(wrapper->pullDistance(), 0);
    advance(200);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 0);
    EXPECT_EQ(reloads, 0);
}

TEST_F(PullToRefreshTest, ListScrolledDownDoesNotPullUntilItIsBackAtTheTop) {
    list->verticalScrollBar()->setValue(200);
    pullBy(100);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 0);
    list->verticalScrollBar()->setValue(0);
    // This move opens the pull, since the list is at the top again, so the count starts at 150:
    // (210 - 150) / 2 = 30.
    moveBy(150);
    moveBy(210);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 30);
}

TEST_F(PullToRefreshTest, FailingReloadIsLoggedAndTheIndicatorStillReturns) {
    log::Capture capture;
    failReload = true;
    pullBy(260);
    QTest::mouseRelease(viewport(), Qt::LeftButton);
    gate.complete();
    advance(800);
    EXPECT_DOUBLE_EQ(wrapper->pullDistance(), 0);
    EXPECT_FALSE(wrapper->isRefreshing());
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().contains(QStringLiteral("offline")));
}

TEST_F(PullToRefreshTest, WrapperClosedDuringTheReloadIsLeftAlone) {
    pullBy(260);
    QTest::mouseRelease(viewport(), Qt::LeftButton);
    delete wrapper;
    wrapper = nullptr;
    // The suspended reload resumes after its wrapper has gone and must not touch it.
    gate.complete();
    advance(800);
    EXPECT_EQ(reloads, 1);
}

TEST_F(PullToRefreshTest, IndicatorInMidDragShowsTheGlowOverTheGradient) {
    pullBy(200);
    ASSERT_DOUBLE_EQ(wrapper->pullDistance(), 100);
    const QImage image = test::render(*wrapper, QStringLiteral("pull_to_refresh_mid_drag"));
    ASSERT_FALSE(test::isBlank(image));
    // The gradient's light top at the corner, the badge in the middle of the opened area.
    EXPECT_EQ(image.pixelColor(2, 1).name(), QColor(0xF5F7FA).name());
    const QColor middle = image.pixelColor(200, 40);
    EXPECT_NE(middle.name(), QColor(0xF5F7FA).name());
    EXPECT_GT(middle.blue(), middle.red());
}

}  // namespace
}  // namespace qm
