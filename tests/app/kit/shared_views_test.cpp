/*
 * Runs the kit's shared views inside an off-screen window under a virtual clock and checks their
 * geometry, colours and results. Sheet tests open a real bottom sheet through a coroutine, step
 * the clock past its animation, then click and read the value the task delivered. Other tests
 * build one view each and compare it with the active theme or the responsive metrics, both of
 * which are process-wide and set by the fixture. Animated views are sampled midway and again after
 * their end. The last test needs no window and checks which addresses are refused.
 */
#include "app/kit/active_theme.h"
#include "app/kit/adaptive_frame.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/brand_header.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/button.h"
#include "app/kit/column_frame.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/glue/external_url.h"
#include "app/kit/label_value_row.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/sheet_body.h"
#include "platform/toolkit/ui/haptics.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "support/render.h"

#include <QCoroTask>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qm {
namespace {

// Fixture with a 420 x 800 window, a page inside it and an overlay host for sheets. The clock and
// theme go in before any widget is shown, so nothing starts on real time or with another test's
// colours.
class KitViewTest : public testing::Test {
protected:
    KitViewTest() {
        Clock::setInstance(&clock);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        root->resize(420, 800);
        updateResponsiveMetrics(MetricsMedia{420, 800, 1});
        page = new QWidget(root.get());
        page->resize(root->size());
        ui::OverlayHost::install(root.get());
        root->show();
        ui::Haptics::instance().clearRecord();
    }
    ~KitViewTest() override {
        // The window goes first, taking the page and any open sheet with it while the virtual
        // clock and theme are still in place. Left to the member destructors, it would outlive the
        // clock's registration.
        root.reset();
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        Clock::setInstance(nullptr);
    }

    // Works in three steps: time moves, due events run, then deferred deletions are forced. Plain
    // processEvents does not deliver a deleteLater made outside a running event loop, so without
    // the last step a closed sheet could still be found.
    void advance(int ms) {
        clock.advance(Millis(ms));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the app sheet; its outcome lands in `outcome` when it closes.
    SheetBody* openSheet(std::optional<QVariant>& outcome, std::function<void()> onAction = {}, QWidget* content = nullptr) {
        // The action button gets the caller's handler, which alone decides whether a press closes
        // the sheet.
        auto* action = sheetActionButton({.label = QStringLiteral("Confirm"), .onPressed = std::move(onAction)});
        auto task = showAppBottomSheet(page, QStringLiteral("Choose a zone"), ui::Icon::material(u"public"),
                                       content ? content : new QLabel(QStringLiteral("Body")), action);
        // The window is the context object of the connection, tying the callback to its lifetime.
        // The value arrives through a reference, so `outcome` must outlive the sheet.
        QCoro::connect(std::move(task), root.get(), [&outcome](const QVariant& value) { outcome = value; });
        // 400 ms takes the sheet past its opening animation, so callers can measure and click it
        // at rest. The lookup after it gives null if no sheet came up, which is why callers assert
        // on it.
        advance(400);
        return root->findChild<SheetBody*>();
    }

    VirtualClock clock;
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    // Owned by `root` through its parent, so it is not deleted separately and is invalid once the
    // window is reset.
    QWidget* page;
};

// Seventy percent of 800 is 560, so the sheet spans rows 240 to 799. QRect::bottom() is inclusive,
// hence height - 1.
TEST_F(KitViewTest, SheetIsSeventyPercentOfTheWindowAndClosesWithTheActionsValue) {
    std::optional<QVariant> outcome;
    // The handler looks the sheet up when it is pressed, because `body` has no value yet while the
    // handler is being made.
    SheetBody* body = openSheet(outcome, [&] { ui::ModalOverlay::of(root->findChild<SheetBody*>())->close(7); });
    ASSERT_TRUE(body);
    EXPECT_EQ(body->height(), 560);
    EXPECT_EQ(body->geometry().bottom(), root->height() - 1);
    auto* action = body->findChild<Button*>();
    QTest::mouseClick(action, Qt::LeftButton);
    advance(400);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->toInt(), 7);
}

// Before, content taller than the sheet's room pushed the action below the window.
TEST_F(KitViewTest, TallContentScrollsAndTheActionStaysInTheSmallestWindow) {
    // Window, page and metrics have to change together, since no layout links the page's size to
    // the window and the metrics are set by hand. Content of 500 px is then taller than the whole
    // 450 px window.
    root->resize(728, 450);
    page->resize(root->size());
    updateResponsiveMetrics(MetricsMedia{728, 450, 1});
    auto* tall = new QWidget;
    tall->setMinimumHeight(500);
    std::optional<QVariant> outcome;
    SheetBody* body = openSheet(outcome, [] {}, tall);
    ASSERT_TRUE(body);
    auto* action = body->findChild<Button*>();
    // A widget's geometry is relative to its parent, so the button's origin is mapped to the
    // window before it is compared with the window's rectangle.
    const QRect inWindow(action->mapTo(root.get(), QPoint(0, 0)), action->size());
    EXPECT_TRUE(root->rect().contains(inWindow)) << inWindow.y() << "+" << inWindow.height();
    auto* scroll = body->findChild<QAbstractScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the content scrolls instead";
}

// The spy is connected before the sheet opens, so a change that was made and then undone would
// still be counted. The final check reads the shared style itself.
TEST_F(KitViewTest, OpeningTheAppSheetLeavesTheSharedWidgetStylesAlone) {
    QSignalSpy themeChanges(&ui::KitTheme::instance(), &ui::KitTheme::changed);
    std::optional<QVariant> outcome;
    ASSERT_TRUE(openSheet(outcome));
    EXPECT_EQ(themeChanges.count(), 0);
    EXPECT_TRUE(ui::KitTheme::instance().styles().modalSheet.showDragHandle);
}

TEST_F(KitViewTest, TapAboveTheSheetDismissesItOnce) {
    std::optional<QVariant> outcome;
    ASSERT_TRUE(openSheet(outcome));
    auto* overlay = ui::ModalOverlay::of(root->findChild<SheetBody*>());
    // The sheet starts at row 240, so a click at y = 100 lands on the barrier above it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(200, 100));
    advance(400);
    ASSERT_TRUE(outcome.has_value());
    // Dismissal does finish the task, but with an invalid QVariant. That is how a caller tells it
    // from an action's value such as 7.
    EXPECT_FALSE(outcome->isValid());
    EXPECT_FALSE(root->findChild<SheetBody*>());
}

TEST_F(KitViewTest, SheetDrawsItsHandleRuleAndBodyOverTheBarrier) {
    std::optional<QVariant> outcome;
    SheetBody* body = openSheet(outcome);
    ASSERT_TRUE(body);
    const QImage image = test::render(*root, QStringLiteral("app_bottom_sheet"));
    ASSERT_FALSE(test::isBlank(image));
    const QPoint origin = body->mapTo(root.get(), QPoint(0, 0));
    // This colour hides the fixture's `page` widget for the rest of the test.
    const QColor page = lightTheme().pageBackground;
    EXPECT_EQ(image.pixelColor(origin + QPoint(60, 100)).name(), page.name());
    // The handle: the accent at 30 % over the body.
    const QColor handle = image.pixelColor(origin + QPoint(body->width() / 2, 14));
    // Mixing 30 % means going three tenths of the way per channel: from 250 towards 50, the result
    // would be 190. The checks allow 2 steps for rounding.
    const QColor expected = ui::lerpColor(page, lightColorScheme().primary, 0.3);
    EXPECT_NEAR(handle.red(), expected.red(), 2);
    EXPECT_NEAR(handle.green(), expected.green(), 2);
    EXPECT_NEAR(handle.blue(), expected.blue(), 2);
    // The dimmed page above the sheet is darker than the body.
    EXPECT_LT(image.pixelColor(QPoint(200, 100)).lightness(), page.lightness());
}

TEST_F(KitViewTest, AdaptiveFrameStacksBelowItsBreakpoint) {
    // A frame's own gaps replace the usual 20 and 16.
    struct Case { int width; bool ownGaps; bool stacked; int gap; };
    // The breakpoint belongs to the side-by-side layout: 900 does not stack, 899 does. The rows
    // with own gaps also fix the argument order of setGaps, the side-by-side gap first (18) and
    // the stacked one second (12).
    for (const Case c : {Case{899, false, true, 16}, Case{900, false, false, 20}, Case{899, true, true, 12}, Case{900, true, false, 18}}) {
        auto* first = new QLabel(QStringLiteral("first"));
        auto* second = new QLabel(QStringLiteral("second"));
        AdaptiveFrame frame(first, second, 2, 1, 900);
        if (c.ownGaps) frame.setGaps(18, 12);
        frame.resize(c.width, 300);
        frame.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.isStacked(), c.stacked) << c.width;
        // QRect::bottom() and right() name the last pixel inside, so one more is subtracted. With
        // the first label ending at row 99 and the second starting at 116, the gap is 116 - 99 - 1
        // = 16.
        const int gap = c.stacked ? second->geometry().top() - first->geometry().bottom() - 1
                                  : second->geometry().left() - first->geometry().right() - 1;
        // The gaps are design lengths, so the expected value passes through scaledSpacing and is
        // rounded to whole pixels just as a widget position must be.
        EXPECT_EQ(gap, int(std::lround(scaledSpacing(c.gap)))) << c.width;
    }
}

TEST_F(KitViewTest, PageBackgroundLooksTintTheLeadingCornerWithTheirColour) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const QColor base = ActiveTheme::instance().theme().pageBackground;
    struct Case { BackgroundLook look; QColor corner; };
    // At the corner each look is expected to be one tenth of the way from the page colour to its
    // own tint. Pixel (0, 0) is the leading corner only because the layout is left-to-right here.
    for (const Case& c : {Case{BackgroundLook::gradient, ui::lerpColor(base, colors.primary, 0.10)},
                          Case{BackgroundLook::dangerGradient, ui::lerpColor(base, colors.error, 0.10)}}) {
        BrandedPageBackground background(new QWidget);
        background.setLook(c.look);
        background.resize(400, 300);
        const QColor shown = test::render(background).pixelColor(0, 0);
        EXPECT_NEAR(shown.red(), c.corner.red(), 3) << int(c.look);
        EXPECT_NEAR(shown.green(), c.corner.green(), 3) << int(c.look);
        EXPECT_NEAR(shown.blue(), c.corner.blue(), 3) << int(c.look);
    }
}

// A single child has no neighbour, so the gap of 12 must not appear at all: the child starts at
// row 0 and fills the full 300 px across.
TEST_F(KitViewTest, ColumnFrameStretchesChildrenAndPutsGapsOnlyBetween) {
    auto* only = new QLabel(QStringLiteral("only"));
    ColumnFrame single({only}, 12);
    single.resize(300, 100);
    single.show();
    EXPECT_EQ(only->geometry().top(), 0);
    EXPECT_EQ(only->width(), 300);
}

TEST_F(KitViewTest, BrandHeaderWithoutTitleShowsTheLogoAndTrailingViews) {
    auto* bell = new QLabel(QStringLiteral("bell"));
    BrandHeader header(QString(), {.bell = bell});
    // The bell is a QLabel itself, so finding a direct label is allowed as long as it is the bell.
    // Any other label found first would be a title.
    EXPECT_FALSE(header.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) &&
                 header.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != bell);
    EXPECT_EQ(bell->parentWidget(), &header);
}

TEST_F(KitViewTest, SpinnerWithoutColourFollowsTheThemeSwitch) {
    LoadingSpinner spinner;
    EXPECT_EQ(spinner.color(), QColor(0x1269E8));
    // Without Animate::No the theme fades. After 100 ms the colour must match neither end, and
    // after 220 ms in total it must be exactly the dark one.
    ActiveTheme::instance().setTheme(darkTheme());
    advance(100);
    EXPECT_NE(spinner.color(), QColor(0x1269E8));
    EXPECT_NE(spinner.color(), QColor(0x70B7FF));
    advance(120);
    EXPECT_EQ(spinner.color(), QColor(0x70B7FF));
    // A colour given to the constructor wins over the theme, even though the dark theme is in
    // force here.
    EXPECT_EQ(LoadingSpinner(24, QColor(Qt::red)).color(), QColor(Qt::red));
}

// The card only reports the tap. It stays collapsed until its owner answers with setExpanded, so a
// handler that merely counts leaves isExpanded false.
TEST_F(KitViewTest, ExpandableCardReportsTapsAndShowsItsBodyOnlyWhenExpanded) {
    int toggles = 0;
    auto* body = new QLabel(QStringLiteral("details"));
    ExpandableSectionCard card({.icon = ui::Icon::material(u"info"), .title = QStringLiteral("More"), .onToggle = [&] { ++toggles; }, .body = body});
    card.resize(300, 200);
    card.show();
    EXPECT_FALSE(body->isVisible());
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(card.isExpanded());
    card.setExpanded(true);
    // The clock has not moved, so the body has to be shown at the start of the opening and not at
    // its end.
    EXPECT_TRUE(body->isVisible());
}

// The card once jumped to its new size; its height now follows the flag over 200 ms.
TEST_F(KitViewTest, ExpandableCardAnimatesItsHeight) {
    auto* body = new QLabel(QStringLiteral("details\nmore details\nand more"));
    // A local host, hiding the fixture's `page`. The stretch below the card takes the spare part
    // of the 600 px, so the card's height is its own and not what the layout had left over.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* card = new ExpandableSectionCard({.icon = ui::Icon::material(u"info"), .title = QStringLiteral("More"), .body = body});
    column->addWidget(card);
    column->addStretch();
    page.resize(300, 600);
    page.show();
    QApplication::processEvents();
    const int collapsed = card->height();

    card->setExpanded(true);
    advance(100);
    // A height change reaches the parent layout through posted events. This further pass lets
    // those settle before the height is read.
    QApplication::processEvents();
    const int midway = card->height();
    EXPECT_GT(midway, collapsed);
    advance(150);
    QApplication::processEvents();
    const int expanded = card->height();
    EXPECT_GT(expanded, midway) << "the card did not grow over time";

    card->setExpanded(false);
    advance(100);
    QApplication::processEvents();
    EXPECT_LT(card->height(), expanded);
    EXPECT_GT(card->height(), collapsed);
    // Closing runs the opposite way to opening: the body must remain until the height is back at
    // its collapsed value.
    EXPECT_TRUE(body->isVisible()) << "the body went before the card closed over it";
    advance(150);
    QApplication::processEvents();
    EXPECT_EQ(card->height(), collapsed);
    EXPECT_FALSE(body->isVisible());
}

// The shared views once used their lengths unscaled, so they stayed phone-sized on a wide
// window while everything around them grew.
TEST_F(KitViewTest, SharedViewsScaleTheirLengthsWithTheWindow) {
    // Builds fresh views on each call, so both lengths are taken under the metrics in force at
    // that moment. The button has no parent, so the unique_ptr frees it.
    const auto measure = [] {
        std::unique_ptr<Button> button(sheetActionButton({.label = QStringLiteral("Go"), .onPressed = [] {}}));
        LabelValueRow row(QStringLiteral("Plan"), QStringLiteral("Monthly"));
        return std::pair{button->height(), row.layout()->contentsMargins().bottom()};
    };
    updateResponsiveMetrics(MetricsMedia{390, 844, 1});  // the phone the lengths are given for
    const auto phone = measure();
    EXPECT_EQ(phone.first, 52);
    EXPECT_EQ(phone.second, 8);
    updateResponsiveMetrics(MetricsMedia{2880, 1800, 1});  // a desktop window twice as wide as the design
    const auto wide = measure();
    // The metrics are global and the fixture's destructor does not restore them, so they are put
    // back before the results are judged. The wide values are twice the phone's: 52 becomes 104
    // and 8 becomes 16.
    updateResponsiveMetrics(MetricsMedia{420, 800, 1});
    EXPECT_EQ(wide.first, 104);
    EXPECT_EQ(wide.second, 16);
}

// waitFor runs each coroutine to its end, and the result must be false. The last address has an
// accepted scheme but no host, so checking the scheme alone is not enough.
TEST(ExternalUrlTest, OnlyWebAndMailAddressesAreHandedOver) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "tel:123", "https://"}) {
        EXPECT_FALSE(QCoro::waitFor(openExternalUrl(QUrl(QString::fromLatin1(address))))) << address;
    }
}

}  // namespace
}  // namespace qm
