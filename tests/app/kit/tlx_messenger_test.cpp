/*
 * Drives the message functions against a real overlay host in an offscreen-sized window, with time
 * under the test's control. A call such as showSuccessMessage puts a bar in the host, advance()
 * moves the virtual clock and runs the event loop, and shownText() reads back what the user would
 * see. Haptics, log lines and theme signals are observed through their own recorders. Several
 * tests depend on timers left over from an earlier message, so the order and size of the time
 * steps matter.
 */
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/root_navigator_key.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/log.h"
#include "platform/toolkit/ui/haptics.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "support/render.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

class TlxMessengerTest : public testing::Test {
protected:
    // The clock goes in first, so that everything built after it already runs on virtual time.
    // Clearing the haptic record last gives the test body an empty one, whatever earlier tests
    // performed.
    TlxMessengerTest() {
        Clock::setInstance(&clock);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        root->resize(420, 700);
        updateResponsiveMetrics(MetricsMedia{420, 700, 1});
        page = new QWidget(root.get());
        page->resize(root->size());
        host = ui::OverlayHost::install(root.get());
        root->show();
        ui::Haptics::instance().clearRecord();
    }
    ~TlxMessengerTest() override {
        // The widgets go while the virtual clock is still installed; page is a child of root and
        // is deleted with it.
        root.reset();
        Clock::setInstance(nullptr);
    }

    void advance(int ms) {
        clock.advance(Millis(ms));
        // Moving the clock alone does not deliver queued Qt events; this handles the pending ones
        // before the test looks at the bar.
        QCoreApplication::processEvents();
    }

    // The text of the bar on screen that is not leaving, or empty.
    QString shownText() const {
        // A bar that is leaving is not current, so an empty result can mean an exit in progress as
        // well as no bar. The cast relies on the bars here coming from the messenger, whose
        // content is a MessageBarContent.
        auto* bar = host->messageBars()->current();
        return bar ? static_cast<MessageBarContent*>(bar->content())->text() : QString();
    }

    VirtualClock clock;
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QWidget* page;
    ui::OverlayHost* host;
};

TEST_F(TlxMessengerTest, NewMessageReplacesTheBarAfterItsExit) {
    showSuccessMessage(page, QStringLiteral("Saved"));
    EXPECT_EQ(shownText(), QStringLiteral("Saved"));
    advance(100);
    showErrorMessage(page, QStringLiteral("Failed"));
    EXPECT_EQ(shownText(), QString());  // the first is leaving, nothing queued behind the second
    // By now the first bar's exit is over and the second has taken its place.
    advance(300);
    EXPECT_EQ(shownText(), QStringLiteral("Failed"));
}

TEST_F(TlxMessengerTest, SuccessTimersDismissWhateverBarIsShownWhenTheyFire) {
    showSuccessMessage(page, QStringLiteral("Saved"));
    advance(1000);
    // On the test's timeline the warning comes at 1000 ms and asks for 5000 ms, yet it is gone at
    // 2500 ms: the success message's timer closes the current bar, not the one it was started for.
    showWarningMessage(page, QStringLiteral("Careful"), Millis(5000));
    advance(400);
    EXPECT_EQ(shownText(), QStringLiteral("Careful"));
    advance(1100);  // 2.5 s after the success message
    EXPECT_EQ(shownText(), QString());
}

TEST_F(TlxMessengerTest, InfoWithActionIsNotDismissedEarlyButStillClosesAfterItsDuration) {
    int pressed = 0;
    showSuccessMessage(page, QStringLiteral("Saved"));
    showInfoMessage(page, QStringLiteral("Update ready"), MessageAction{QStringLiteral("Open"), [&] { ++pressed; }},
                    Millis(4000));
    advance(300);
    ASSERT_EQ(shownText(), QStringLiteral("Update ready"));
    auto* content = static_cast<MessageBarContent*>(host->messageBars()->current()->content());
    // The click goes straight to the content widget, at the centre of the action's own rectangle,
    // so it tests the action and not the rest of the bar.
    QTest::mouseClick(content, Qt::LeftButton, {}, content->actionRect().center().toPoint());
    EXPECT_EQ(pressed, 1);
    advance(2500);  // the success message's timers fire at 2.5 s and dismiss it
    EXPECT_EQ(shownText(), QString());

    // With no success message before it, the same bar gets its full 4000 ms: still there after
    // 3000, gone after 4100.
    showInfoMessage(page, QStringLiteral("Update ready"), MessageAction{QStringLiteral("Open"), [] {}}, Millis(4000));
    advance(3000);
    EXPECT_EQ(shownText(), QStringLiteral("Update ready"));
    advance(1100);
    EXPECT_EQ(shownText(), QString());
}

TEST_F(TlxMessengerTest, BarCornersFollowTheWindowWithoutTouchingTheSharedWidgetStyles) {
    updateResponsiveMetrics(MetricsMedia{1400, 900, 1});
    // The two radii must differ at this window size, otherwise the check below would pass even if
    // the bar kept the theme's radius.
    ASSERT_NE(scaledSpacing(12), ui::KitTheme::instance().styles().messageBar.radius);
    QSignalSpy themeChanges(&ui::KitTheme::instance(), &ui::KitTheme::changed);
    showInfoMessage(page, QStringLiteral("Wide"));
    ASSERT_TRUE(host->messageBars()->current());
    EXPECT_EQ(host->messageBars()->current()->radius(), scaledSpacing(12));
    // A change signal here would mean that the bar's corners were set through the shared theme,
    // which other widgets use too.
    EXPECT_EQ(themeChanges.count(), 0);
}

TEST_F(TlxMessengerTest, WithoutAnyContextOnlyTheLogLineIsWritten) {
    log::Capture capture;
    showErrorMessage(nullptr, QStringLiteral("Lost"));
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("[TlxMessenger] No context available to show message: Lost")});
    // No haptic either: a message that cannot be shown must not be felt.
    EXPECT_TRUE(ui::Haptics::instance().performed().empty());
    EXPECT_EQ(shownText(), QString());

    // With a null context the messenger falls back to the widget attached here. The key outlives
    // the fixture, so it is detached at the end, before page is deleted.
    rootNavigatorKey.attach(page);
    showErrorMessage(nullptr, QStringLiteral("Found"));
    EXPECT_EQ(shownText(), QStringLiteral("Found"));
    rootNavigatorKey.attach(nullptr);
}

TEST_F(TlxMessengerTest, EachKindGivesItsHapticAndLook) {
    struct Case { TlxMessengerType type; ui::HapticKind haptic; QColor light; QColor dark; };
    const Case cases[] = {
        {TlxMessengerType::success, ui::HapticKind::lightImpact, QColor(0x4CAF50), QColor(0x4CAF50)},
        {TlxMessengerType::error, ui::HapticKind::heavyImpact, QColor(0xC83B43), QColor(0xFFB4AB)},
        {TlxMessengerType::warning, ui::HapticKind::mediumImpact, QColor(0xFF9800), QColor(0xFF9800)},
        {TlxMessengerType::info, ui::HapticKind::lightImpact, QColor(0x1269E8), QColor(0x70B7FF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.type).toStdString());
        // Cleared for each kind, so that the single entry expected below belongs to this message
        // and not to the previous one.
        ui::Haptics::instance().clearRecord();
        showMessage(page, QStringLiteral("x"), Millis(1000), c.type, std::nullopt);
        ASSERT_EQ(ui::Haptics::instance().performed().size(), 1u);
        EXPECT_EQ(ui::Haptics::instance().performed().front(), c.haptic);
        EXPECT_EQ(messageLook(c.type, lightColorScheme()).background, c.light);
        EXPECT_EQ(messageLook(c.type, darkColorScheme()).background, c.dark);
        EXPECT_FALSE(messageLook(c.type, lightColorScheme()).icon.isNull());
    }
}

TEST_F(TlxMessengerTest, LongMessageEndsInAnEllipsisOnItsSecondLine) {
    // The 200 letters after the space form one word without a break, far too wide for the 200
    // pixels asked for below, so the text has to be cut.
    const MessageBarContent content(ui::Icon(), Qt::white, QString(40, QLatin1Char('w')) + QStringLiteral(" ") +
                                                               QString(200, QLatin1Char('x')),
                                    std::nullopt);
    const QStringList lines = content.visibleLines(200);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
}

TEST_F(TlxMessengerTest, ShownBarIsDrawnInItsKindColour) {
    showSuccessMessage(page, QStringLiteral("Profile saved"));
    // Lets the bar finish its entrance, so that its geometry and colour are settled when the image
    // is taken.
    advance(300);
    auto* bar = host->messageBars()->current();
    ASSERT_TRUE(bar);
    const QImage image = test::render(*root, QStringLiteral("message_bar_success"));
    ASSERT_FALSE(test::isBlank(image));
    // Samples the middle of the bar 4 pixels above its bottom edge. For a bar 400 wide and 50 high
    // that is (200, 46) from its top left; the second probe, 6 pixels above the top, must show
    // another colour.
    const QPoint inside = bar->geometry().topLeft() + QPoint(bar->width() / 2, bar->height() - 4);
    EXPECT_EQ(image.pixelColor(inside).name(), QColor(0x4CAF50).name());
    EXPECT_NE(image.pixelColor(bar->geometry().topLeft() + QPoint(bar->width() / 2, -6)).name(), QColor(0x4CAF50).name());
}

}  // namespace
}  // namespace qm
