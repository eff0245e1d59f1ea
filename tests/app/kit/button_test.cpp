/*
 * Paints icon buttons and labelled buttons into small white images and compares single pixels with
 * the light colour scheme, then drives real widgets with clicks, keys and layout passes. The
 * painting tests need no widget: a helper paints one style in one state, and distance and
 * strongestInk judge the pixels with a tolerance. The fixture puts the process-wide clock, theme,
 * metrics and haptics record into a known state before each test body. The resize tests build a
 * widget under one set of metrics, switch to another and expect the geometry of a widget built
 * afresh.
 */
#include "app/kit/active_theme.h"
#include "app/kit/brand_header.h"
#include "app/kit/button.h"
#include "app/kit/icon_button.h"
#include "app/kit/responsive_metrics.h"
#include "common/clock.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/haptics.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qm {
namespace {

// This scheme is both handed to the paint functions and read for the expected colours, so a
// changed palette moves both sides of a comparison together.
const ColorScheme kLight = lightColorScheme();

// Blends each channel as top times alpha plus under times the rest, and returns an opaque colour.
// The alpha of under is ignored, so it must be opaque itself. Black at alpha 0.1 over white gives
// 0 * 0.1 + 1 * 0.9 = 0.9 in each channel.
QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                            top.blueF() * a + under.blueF() * (1 - a));
}

// The largest difference in one channel, from 0 to 255, with alpha left out. (10, 20, 30) against
// (13, 20, 25) gives 5, so a tolerance of 3 would reject it.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The pixel of `area` that differs most from `background`: the ink of a label or glyph in it.
QColor strongestInk(const QImage& image, const QRect& area, const QColor& background) {
    // Starting from the background makes a uniform area return the background itself, so a missing
    // glyph or label shows up as the wrong ink. The comparison is strict: among equally distant
    // pixels the first in row order wins. The area has to lie within the image.
    QColor best = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (distance(image.pixelColor(x, y), background) > distance(best, background)) best = image.pixelColor(x, y);
    return best;
}

// A new QImage holds uninitialised pixels, so the fill is needed before painting. White is also
// the ground that the expected translucent colours are blended on.
QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Paints one icon button without a widget, filling the whole image. Since state is passed in by
// value of its fields, a spinner can be frozen at a chosen angle and two pictures compared
// exactly.
QImage paintedIconButton(const IconButtonStyle& style, const ui::Icon& icon, const IconButtonState& state,
                         Qt::LayoutDirection direction = Qt::LeftToRight) {
    // The scaled side may be fractional; rounding up keeps the whole button inside the image, so
    // 46.2 would give 47 pixels.
    const int side = int(std::ceil(scaledSpacing(style.side)));
    QImage image = blank(QSize(side, side));
    QPainter painter(&image);
    // paintIconButton takes no direction argument, so the direction reaches it through the
    // painter; paintButton below is given it directly.
    painter.setLayoutDirection(direction);
    paintIconButton(painter, QRectF(image.rect()), icon, style, kLight, state);
    return image;
}

QImage paintedButton(const ButtonStyle& style, const ButtonState& state = {}) {
    // The width is fixed at 240 because the tests sample fixed columns: 20 for the bare fill and
    // 80 to 159 for the label. The height follows the style and the current metrics.
    QImage image = blank(QSize(240, int(std::ceil(scaledSpacing(style.height)))));
    QPainter painter(&image);
    paintButton(painter, QRectF(image.rect()), QStringLiteral("Go on"), {}, style, kLight, state, Qt::LeftToRight);
    return image;
}

// The clock is a member, so it exists before the constructor body installs it and is still alive
// when the destructor body takes it out again.
class ButtonTest : public testing::Test {
protected:
    ButtonTest() {
        Clock::setInstance(&clock);
        // No test here advances the virtual clock, so the theme's colours have to be in place at
        // once rather than at the end of a transition.
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        // Metrics are global and the resize tests change them, so every test starts again from the
        // same phone-sized window.
        updateResponsiveMetrics(MetricsMedia{390, 844, 1});
        // The record outlives a single test; without clearing it, the check for exactly one
        // feedback entry would depend on which tests ran before.
        ui::Haptics::instance().clearRecord();
    }
    ~ButtonTest() override { Clock::setInstance(nullptr); }

    VirtualClock clock;
};

// One row of the style table: face is compared left of the glyph, glyph with the strongest ink in
// the middle.
struct IconCase {
    const char* name;
    IconButtonStyle style;
    QColor face;   // on white, beside the glyph
    QColor glyph;
};

TEST_F(ButtonTest, EachIconButtonStyleDrawsItsFaceAndGlyph) {
    // Faces are listed as they appear on the white image. The stepper's 12 % primary is therefore
    // blended over white first, and compact is expected to let the white show through.
    const IconCase cases[] = {
        {"headerBack", IconButtonStyle::headerBack(), kLight.surface, kLight.onSurface},
        {"headerAction", IconButtonStyle::headerAction(), kLight.surface, kLight.onSurfaceVariant},
        {"compact", IconButtonStyle::compact(20, 32), Qt::white, kLight.onSurfaceVariant},
        {"stepper", IconButtonStyle::stepper(role(&ColorScheme::primary)), over(ui::withOpacity(kLight.primary, 0.12), Qt::white),
         kLight.primary},
        {"filled", IconButtonStyle::filled(role(&ColorScheme::error), 20, 48), kLight.error, kLight.onPrimary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = paintedIconButton(c.style, ui::Icon::material(u"add"), {});
        const int side = image.width();
        // For a side of 48 this is pixel (8, 24), left of the middle third that holds the glyph.
        // The tolerance of 3 only absorbs rounding in the blend.
        EXPECT_LE(distance(image.pixelColor(side / 6, side / 2), c.face), 3) << image.pixelColor(side / 6, side / 2).name().toStdString();
        // The middle third in both directions, for a side of 48 the pixels 16 to 31. Keeping to it
        // leaves the button's edge out of the search for ink.
        const QRect centre(side / 3, side / 3, side / 3, side / 3);
        // The ink gets a wider tolerance than the face, because antialiased strokes may have no
        // pixel at the full colour.
        EXPECT_LE(distance(strongestInk(image, centre, c.face), c.glyph), 40);
    }
}

TEST_F(ButtonTest, BackCircleIsATranslucentSurfaceBoxOverASoftShadow) {
    const QImage image = paintedIconButton(IconButtonStyle::backCircle(), ui::Icon::material(u"arrow_back"), {});
    const int side = image.width();
    // The face: the surface at 80 % over the shadow, a little darker than the surface alone.
    const QColor face = image.pixelColor(side / 6, side / 2);
    // The shadow may darken the face by up to 16 levels through its translucent part. The next
    // check demands that it darkens it at all, so an opaque face fails.
    EXPECT_LE(distance(face, kLight.surface), 16);
    EXPECT_LT(face.lightness(), kLight.surface.lightness());
    // Below the face only the shadow shows; the corners stay clear.
    EXPECT_LT(image.pixelColor(side / 2, side - 2).lightness(), 255);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ButtonTest, BusyIconButtonShowsASpinnerInsteadOfItsGlyph) {
    const IconButtonStyle style = IconButtonStyle::headerAction();
    const ui::Icon icon = ui::Icon::material(u"refresh");
    const QImage idle = paintedIconButton(style, icon, {});
    const QImage busy = paintedIconButton(style, icon, {.busy = true, .spin = 0.3});
    // An empty icon gives the face alone. Busy has to differ from this as well as from the idle
    // picture, so merely dropping the glyph is not enough.
    const QImage bare = paintedIconButton(style, {}, {});
    EXPECT_NE(busy, idle);
    EXPECT_NE(busy, bare) << "nothing drawn where the glyph was";
    const int side = busy.width();
    // Whatever is drawn while busy has to carry the glyph's colour; the search covers the middle
    // half, more than the third used for glyphs.
    EXPECT_LE(distance(strongestInk(busy, QRect(side / 4, side / 4, side / 2, side / 2), kLight.surface), kLight.onSurfaceVariant), 40);
}

TEST_F(ButtonTest, BackArrowPointsTheOtherWayRightToLeft) {
    const IconButtonStyle style = IconButtonStyle::headerBack();
    const ui::Icon arrow = ui::Icon::material(u"arrow_back");
    const QImage ltr = paintedIconButton(style, arrow, {});
    const QImage rtl = paintedIconButton(style, arrow, {}, Qt::RightToLeft);
    // Counts the pixels that differ clearly, each comparison adding 0 or 1. The threshold of 60
    // keeps faint antialiasing differences out of the count.
    const auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) count += distance(a.pixelColor(x, y), b.pixelColor(x, y)) > 60;
        return count;
    };
    // An arrow that ignored the direction would give two equal images and a count of 0.
    EXPECT_GT(differing(ltr, rtl), 20) << "the arrow was not turned";
    // Flipping the left-to-right picture must give the right-to-left one. A few pixels may still
    // differ, since edges are not rasterised symmetrically.
    EXPECT_LT(differing(ltr.mirrored(true, false), rtl), 12);
}

TEST_F(ButtonTest, IconButtonTakesNoPressWhileBusy) {
    int presses = 0;
    // The callback counts into presses by reference, so the counter is declared first and outlives
    // the button.
    IconButton button(QStringLiteral("refresh"), ui::Icon::material(u"refresh"), IconButtonStyle::headerAction(), [&] { ++presses; });
    button.show();
    button.setBusy(true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    // The keyboard is a second way to press a button, so it is tried separately from the mouse.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(presses, 0);
    // The same click now counts, which shows that the zero above came from the busy state and not
    // from a click that missed.
    button.setBusy(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(presses, 1);
}

struct FillCase {
    const char* name;
    ButtonStyle style;
    QColor fill;  // on white
    QColor ink;
};

TEST_F(ButtonTest, EachFillDrawsItsBackgroundAndLabelInk) {
    const FillCase cases[] = {
        {"solid", ButtonStyle::sheetAction(), kLight.primary, kLight.onPrimary},
        {"accented", ButtonStyle::sheetAction().accented(role(&ColorScheme::error)), kLight.error, Qt::white},
        {"tonal", ButtonStyle::sheetAction(ButtonFill::tonal), kLight.secondaryContainer, kLight.onSecondaryContainer},
        // Regression: a destructive sheet action once drew a dark blue label on a solid red fill.
        {"destructive", ButtonStyle::sheetAction(ButtonFill::destructive), over(ui::withOpacity(kLight.error, 0.1), Qt::white),
         kLight.error},
        {"outline", ButtonStyle::sheetAction(ButtonFill::outline), Qt::white, kLight.primary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = paintedButton(c.style);
        const int middle = image.height() / 2;
        EXPECT_LE(distance(image.pixelColor(20, middle), c.fill), 3) << image.pixelColor(20, middle).name().toStdString();
        // Columns 80 to 159 hold the label, and 8 rows are left out at the top and bottom. For the
        // outline style this matters: its border has the label's colour, so a search reaching the
        // edge would pass without any label.
        EXPECT_LE(distance(strongestInk(image, QRect(80, 8, 80, image.height() - 16), c.fill), c.ink), 40);
    }
    const QImage outline = paintedButton(ButtonStyle::sheetAction(ButtonFill::outline));
    // The samples in the loop stay clear of the edge, so the border needs its own check, one pixel
    // in from the left.
    EXPECT_LE(distance(outline.pixelColor(1, outline.height() / 2), kLight.primary), 40) << "the border";
}

TEST_F(ButtonTest, GradientRunsFromTheAccentToItsEnd) {
    ButtonStyle style{.fill = ButtonFill::gradient, .accent = fixedColor(Qt::blue), .accentTo = fixedColor(Qt::cyan)};
    const QImage image = paintedButton(style);
    // Both samples lie 14 pixels in from opposite corners, away from the edges and any rounding of
    // the corners.
    const QColor start = image.pixelColor(14, 14);
    const QColor end = image.pixelColor(image.width() - 14, image.height() - 14);
    // Only the nearer end is tested, not an exact mix. Blue and cyan differ by 255 in green alone,
    // so a start with green 40 is 40 from blue and 215 from cyan.
    EXPECT_LT(distance(start, Qt::blue), distance(start, Qt::cyan));
    EXPECT_LT(distance(end, Qt::cyan), distance(end, Qt::blue));
}

// Regression: "Pay Now", "Try Again" and "Purchase Now" were drawn in another blue than every
// other primary button.
TEST_F(ButtonTest, EveryPrimaryButtonIsTheThemesPrimary) {
    // Nothing is painted here, so the colours are compared exactly. The argument given to progress
    // must not change them either.
    for (const ColorScheme& scheme : {lightColorScheme(), darkColorScheme()}) {
        for (const ButtonStyle& style : {ButtonStyle::progress(), ButtonStyle::progress(56), ButtonStyle::sheetAction()}) {
            const ButtonColors colors = buttonColors(style, scheme);
            EXPECT_EQ(colors.background, scheme.primary);
            EXPECT_EQ(colors.ink, scheme.onPrimary);
        }
    }
}

TEST_F(ButtonTest, BusyButtonShowsOnlyASpinnerOnAFadedFill) {
    const ButtonStyle style = ButtonStyle::progress();
    const QImage busy = paintedButton(style, {.busy = true, .spin = 0.4});
    // The busy fill is the primary at half opacity, blended over the white image before comparing.
    EXPECT_LE(distance(busy.pixelColor(20, busy.height() / 2), over(ui::withOpacity(kLight.primary, 0.5), Qt::white)), 3);
    // The width is 240, so the middle is 120: columns 60 to 89 must be plain fill and columns 108
    // to 131 must hold the spinner. Both searches take column 20 of the same image as their
    // background, which is the faded fill and not the full primary.
    const int middle = busy.width() / 2;
    // Nothing of the label beside the spinner; the spinner itself in the ink.
    EXPECT_LE(distance(strongestInk(busy, QRect(middle - 60, 4, 30, busy.height() - 8), busy.pixelColor(20, busy.height() / 2)),
                       busy.pixelColor(20, busy.height() / 2)), 3);
    EXPECT_LE(distance(strongestInk(busy, QRect(middle - 12, 4, 24, busy.height() - 8), busy.pixelColor(20, busy.height() / 2)),
                       kLight.onPrimary), 40);
}

TEST_F(ButtonTest, ButtonIgnoresPressesWhileBusyAndGivesItsFeedbackOtherwise) {
    int presses = 0;
    Button button(QStringLiteral("pay"), QStringLiteral("Pay"), ButtonStyle::progress(), [&] { ++presses; });
    button.resize(300, button.height());
    button.setBusy(true);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    // A press that is ignored must not be felt either, so the feedback is checked along with the
    // callback.
    EXPECT_TRUE(ui::Haptics::instance().performed().empty());
    button.setBusy(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(ui::Haptics::instance().performed(), std::vector{ui::HapticKind::selectionClick});
}

TEST_F(ButtonTest, SheetActionWithoutAnActionIsDisabledAndAGivenColourFillsIt) {
    // The function returns a plain pointer and no parent is given, so the test owns the button.
    std::unique_ptr<Button> inert(sheetActionButton({.label = QStringLiteral("Go")}));
    EXPECT_FALSE(inert->isEnabled());
    // QColor built from an integer ignores the alpha byte, so this colour is opaque although its
    // top byte is zero.
    std::unique_ptr<Button> purple(sheetActionButton({.label = QStringLiteral("Share"), .onPressed = [] {}, .color = QColor(0x9C27B0)}));
    EXPECT_TRUE(purple->isEnabled());
    const ButtonColors colors = buttonColors(purple->buttonStyle(), kLight);
    EXPECT_EQ(colors.background, QColor(0x9C27B0));
    EXPECT_EQ(colors.ink, QColor(Qt::white));
}

// The bell and the refresh button sit at one place on every tab: the header's trailing end,
// the refresh last, both on one centre line.
TEST_F(ButtonTest, HeaderPlacesTheBellThenTheRefreshAtItsTrailingEnd) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "ltr" : "rtl");
        // Each round needs its own bell and header, as the header is destroyed at the end of the
        // round.
        auto* bell = new QWidget;
        bell->setFixedSize(46, 46);
        int refreshes = 0;
        BrandHeader header(QStringLiteral("Shop"), {.bell = bell, .refreshKey = QStringLiteral("tab-refresh"), .onRefresh = [&] { ++refreshes; }});
        header.setLayoutDirection(direction);
        header.resize(600, 80);
        header.show();
        // Pending layout requests run here; geometry read before this could still be that of the
        // unlaid widgets.
        QCoreApplication::processEvents();
        auto* refresh = header.findChild<IconButton*>(QStringLiteral("tab-refresh"));
        ASSERT_TRUE(refresh);
        // geometry() is relative to the parent, so this comparison holds only while the bell and
        // the refresh button share one parent.
        EXPECT_EQ(refresh->geometry().center().y(), bell->geometry().center().y());
        if (direction == Qt::LeftToRight) {
            EXPECT_GT(refresh->x(), bell->x());
            // In a header 600 wide the button's right edge has to lie beyond 560. Right to left
            // the same margin of 40 is measured from the left edge.
            EXPECT_GT(refresh->geometry().right(), header.width() - 40);
        } else {
            EXPECT_LT(refresh->x(), bell->x());
            EXPECT_LT(refresh->x(), 40);
        }
        QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
        EXPECT_EQ(refreshes, 1);
    }
}

struct ResizeCase {
    const char* name;
    MetricsMedia built;
    MetricsMedia now;
};

// The names become part of the test names, so they must be unique and use only letters, digits and
// the like. The rows cover growing, shrinking, two desktop sizes and a change of orientation.
const ResizeCase kResizeCases[] = {
    {"PhoneToDesktop", {390, 844, 1}, {1600, 1000, 1}},
    {"DesktopToPhone", {1600, 1000, 1}, {390, 844, 1}},
    {"WiderDesktop", {1280, 800, 1}, {1440, 900, 1}},
    {"TabletToPhoneLandscape", {834, 1194, 1}, {844, 390, 1}},
};

class HeaderResizeTest : public ButtonTest, public testing::WithParamInterface<ResizeCase> {
protected:
    // A tab's header as the tabs build it: the logo, the title, a bell-sized action and the refresh.
    static std::unique_ptr<BrandHeader> header() {
        auto* bell = new IconButton(QStringLiteral("tab-bell"), ui::Icon::material(u"notifications_none"),
                                    IconButtonStyle::headerAction(22));
        auto made = std::make_unique<BrandHeader>(
            QStringLiteral("Shop"), HeaderActions{.bell = bell, .refreshKey = QStringLiteral("tab-refresh"), .onRefresh = [] {}});
        // Every header gets the same outer size, so any difference in geometry comes from the
        // metrics alone.
        made->resize(900, 90);
        return made;
    }

    // Shows the header and runs its pending events first, so the result is a settled layout. A key
    // that is not found gives an empty rectangle.
    static QRect geometryOf(BrandHeader& header, const char* key) {
        header.show();
        QCoreApplication::processEvents();
        const auto* child = header.findChild<QWidget*>(QString::fromLatin1(key));
        return child ? child->geometry() : QRect();
    }

    // The logo is found by its type, so this returns the first AssetImage below the header.
    static QRect logoOf(BrandHeader& header) {
        header.show();
        QCoreApplication::processEvents();
        const auto* logo = header.findChild<ui::AssetImage*>();
        return logo ? logo->geometry() : QRect();
    }
};

// A tab that is not rebuilt on a window resize (the shop, the profile) kept the lengths it was
// built with, so its actions stood elsewhere than those of a tab rebuilt at the new size.
TEST_P(HeaderResizeTest, ActionsAndLogoFollowTheMetricsLikeAHeaderBuiltAtTheNewSize) {
    const ResizeCase& c = GetParam();
    updateResponsiveMetrics(c.built);
    const auto kept = header();
    // Reading the geometry here also lays the header out at the old metrics, so the change below
    // meets a header that is already on screen.
    const QRect refreshBefore = geometryOf(*kept, "tab-refresh");
    updateResponsiveMetrics(c.now);
    const auto fresh = header();
    const QRect expected = geometryOf(*fresh, "tab-refresh");
    // If both sizes gave the same button, the comparisons below would hold even for a header that
    // ignored the change.
    ASSERT_NE(refreshBefore.size(), expected.size());
    // Ties the fresh header to the style's own scaled side, so the two headers cannot agree on a
    // wrong size.
    const int side = int(std::ceil(scaledSpacing(IconButtonStyle::headerAction().side)));
    EXPECT_EQ(expected.size(), QSize(side, side));
    for (const char* key : {"tab-bell", "tab-refresh"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(geometryOf(*kept, key), geometryOf(*fresh, key));
    }
    EXPECT_EQ(logoOf(*kept), logoOf(*fresh));
}

// A button on a page not rebuilt on a resize kept its old height and asked its row for the
// label's old width, so a larger scale cut its label.
TEST_P(HeaderResizeTest, AButtonAsksForTheRoomOfTheNewScale) {
    const ResizeCase& c = GetParam();
    updateResponsiveMetrics(c.built);
    // Built under the old metrics and never resized by the test, so its height below is the one it
    // chose itself.
    Button kept(QStringLiteral("kept"), QStringLiteral("Month"), ButtonStyle{});
    updateResponsiveMetrics(c.now);
    const Button fresh(QStringLiteral("fresh"), QStringLiteral("Month"), ButtonStyle{});
    EXPECT_EQ(kept.sizeHint(), fresh.sizeHint());
    EXPECT_EQ(kept.height(), fresh.height());
}

INSTANTIATE_TEST_SUITE_P(Resizes, HeaderResizeTest, testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
