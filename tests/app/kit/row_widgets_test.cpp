// The kit's rows and tabs: Tappable's one tap handler, ListTile's painter and host, the tab bar and
// the expandable section's flat heading.
#include "app/kit/active_theme.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/list_tile.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/tab_bar.h"
#include "app/kit/tappable.h"
#include "common/clock.h"
#include "platform/toolkit/ui/haptics.h"
#include "support/render.h"
#include "tests/app/kit/pixels.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qm {
namespace {

using namespace std::chrono_literals;

using test::colorDistance;

// Whether some pixel of `image` inside `area` is near `color`.
bool holds(const QImage& image, QRect area, QColor color) {
    // QRect::right() and bottom() are inclusive, left + width - 1 and top + height - 1, so the <=
    // bounds visit the last column and row without stepping past them. A 106 px wide area starting
    // at 0 is read from column 0 to column 105.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // The first pixel within 24 of the colour settles it. The tolerance admits blended
            // edge pixels, so a caller's other colours must lie further away than that for a false
            // result to mean anything.
            if (colorDistance(image.pixelColor(x, y), color) <= 24) return true;
        }
    }
    return false;
}

// Fixture for the row, tab and section tests. The clock, theme, metrics and haptics record are
// process-wide, so each test begins by putting all four into a known state. Tests build their
// widgets as locals in the body, which means those widgets are gone before the destructor takes
// the clock away.
class RowTest : public testing::Test {
protected:
    RowTest() {
        Clock::setInstance(&clock);
        // Animate::No makes the light theme apply at once. A running theme fade would leave
        // colours between two palettes, and the pixel checks would compare against the wrong ones.
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{420, 800, 1});
        ui::Haptics::instance().clearRecord();
    }
    // The clock is a member and dies right after this body, so the global pointer to it has to be
    // cleared here. Resetting the theme keeps a test that switched it from colouring the next one.
    ~RowTest() override {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        Clock::setInstance(nullptr);
    }

    // Moves virtual time first and then runs the event loop, so work that became due or was queued
    // by the step is done before the caller looks. No real time is waited for.
    void advance(Millis by) {
        clock.advance(by);
        QCoreApplication::processEvents();
    }

    VirtualClock clock;
};

// One input gesture and its expected result. The same number is compared with the handler calls,
// the tapped signals and the haptics, so a gesture that fires one of them without the others
// fails.
struct TapCase {
    const char* name;
    std::function<void(QWidget&)> act;
    int taps;
};

void press(QWidget& w, QPoint at) { QTest::mousePress(&w, Qt::LeftButton, {}, at); }
void release(QWidget& w, QPoint at) { QTest::mouseRelease(&w, Qt::LeftButton, {}, at); }
// The event is built by hand to state that no button changed while the left one is still held,
// which is how a drag differs from a hover. sendEvent delivers it to the widget directly, even for
// a point outside its bounds.
void moveTo(QWidget& w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&w, &move);
}

// The tile under test is 300 px wide, so x = 500 is outside it and x = 10 or 20 inside. Leaving
// alone does not cancel for good: what counts is where the release lands, as the pair of leaving
// cases shows.
const TapCase kTaps[] = {
    {"press_and_release_inside", [](QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(10, 10)); }, 1},
    {"press_that_leaves", [](QWidget& w) { press(w, {10, 10}); moveTo(w, {500, 10}); release(w, {500, 10}); }, 0},
    {"press_that_leaves_and_comes_back", [](QWidget& w) { press(w, {10, 10}); moveTo(w, {500, 10}); moveTo(w, {20, 10}); release(w, {20, 10}); }, 1},
    {"release_without_a_press", [](QWidget& w) { release(w, {10, 10}); }, 0},
    {"right_button", [](QWidget& w) { QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(10, 10)); }, 0},
    {"enter", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Enter); }, 1},
    {"return", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Return); }, 1},
    {"space", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Space); }, 1},
    {"held_enter_repeats_nothing", [](QWidget& w) {
         QTest::keyPress(&w, Qt::Key_Enter);
         // The last argument marks this press as an auto-repeat, as a held key sends. The first
         // press already counts as the tap, so press, repeat and release together must still give
         // 1.
         QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QString(), true);
         QCoreApplication::sendEvent(&w, &repeat);
         QTest::keyRelease(&w, Qt::Key_Enter);
     }, 1},
    {"other_key", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_A); }, 0},
};

class TappableTest : public RowTest, public testing::WithParamInterface<TapCase> {};

// Runs one gesture on a tile with a tap handler and checks every outward effect of it. The tile is
// shown and focused first, so that the key cases meet it in the state a keyboard user would.
TEST_P(TappableTest, FiresOnceForATapAndNeverForAPressThatLeaves) {
    ListTile tile({.title = QStringLiteral("Wallet")});
    int taps = 0;
    tile.setOnTap([&taps] { ++taps; });
    QSignalSpy tapped(&tile, &Tappable::tapped);
    tile.resize(300, tile.heightForWidth(300));
    tile.show();
    tile.setFocus();
    GetParam().act(tile);
    EXPECT_EQ(taps, GetParam().taps);
    EXPECT_EQ(tapped.count(), GetParam().taps);
    // Compares against the whole record, which works because the fixture emptied it. A cancelled
    // press must leave no haptic behind either.
    EXPECT_EQ(ui::Haptics::instance().performed().size(), std::size_t(GetParam().taps));
    // Holds for the cancelled gestures too: a press that ended outside must not leave the tile
    // drawn as pressed.
    EXPECT_FALSE(tile.isPressed());
}

INSTANTIATE_TEST_SUITE_P(Inputs, TappableTest, testing::ValuesIn(kTaps), [](const auto& info) { return std::string(info.param.name); });

// One hold: how much virtual time passes between press and release, where the release lands, and
// whether the pointer moves there before the time passes. No row expects both a tap and a long
// press.
struct LongPressCase {
    const char* name;
    Millis held;
    QPoint releasedAt;
    bool leavesWhileHeld;
    int longPresses;
    int taps;
};

// The times are offsets from kLongPress, so changing that constant moves the rows with it. The 10
// ms on either side keep them clear of the exact threshold, where the result would hang on a
// comparison.
const LongPressCase kLongPresses[] = {
    {"held_long_enough", Tappable::kLongPress + 10ms, {10, 10}, false, 1, 0},
    {"released_early_is_a_tap", Tappable::kLongPress - 10ms, {10, 10}, false, 0, 1},
    {"held_long_outside", Tappable::kLongPress + 10ms, {500, 10}, true, 0, 0},
};

class LongPressTest : public RowTest, public testing::WithParamInterface<LongPressCase> {};

// Sets both handlers on one tile, since the rule concerns their interplay: once the long press has
// run, the release that follows must not count as a tap as well.
TEST_P(LongPressTest, AHeldPressRunsTheLongPressInsteadOfTheTap) {
    const LongPressCase& c = GetParam();
    ListTile tile({.title = QStringLiteral("Poster")});
    int taps = 0;
    int longPresses = 0;
    tile.setOnTap([&taps] { ++taps; });
    tile.setOnLongPress([&longPresses] { ++longPresses; });
    tile.resize(300, 60);
    press(tile, {10, 10});
    // The move has to come before the clock advances. Made afterwards, it would find the long
    // press already run with the pointer still inside, and the third case would test nothing new.
    if (c.leavesWhileHeld) moveTo(tile, c.releasedAt);
    advance(c.held);
    release(tile, c.releasedAt);
    // Waits a full long press again after the release, so a timer that outlived the press would
    // show up. In the early case the clock then stands at twice kLongPress less 10 ms, and the
    // count must still be 0.
    advance(Tappable::kLongPress);
    EXPECT_EQ(longPresses, c.longPresses);
    EXPECT_EQ(taps, c.taps);
    EXPECT_FALSE(tile.isPressed());
}

INSTANTIATE_TEST_SUITE_P(Holds, LongPressTest, testing::ValuesIn(kLongPresses),
                         [](const auto& info) { return std::string(info.param.name); });

// No handler is set, so the tile is a plain row: it swallows both the click and the key without a
// signal, and NoFocus keeps it out of the Tab order.
TEST_F(RowTest, WithoutAnActionATileTakesNoTapAndNoFocus) {
    ListTile tile({.title = QStringLiteral("Version")});
    QSignalSpy tapped(&tile, &Tappable::tapped);
    tile.resize(300, 60);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(&tile, Qt::Key_Enter);
    EXPECT_EQ(tapped.count(), 0);
    EXPECT_EQ(tile.focusPolicy(), Qt::NoFocus);
}

// The tile lives on the heap and is held by a QPointer, which turns null when the object is
// destroyed. The handler deletes the tile while its own release event is still being handled, so
// Tappable may not touch its members after calling the handler.
TEST_F(RowTest, AnActionThatDeletesItsTileIsSafe) {
    QPointer<ListTile> tile = new ListTile({.title = QStringLiteral("Log out")});
    tile->setOnTap([&tile] { delete tile.data(); }, TapFeedback::selection);
    tile->resize(300, 60);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(tile);
    // Exactly one haptic, of the kind chosen by TapFeedback::selection, has to be recorded
    // although the tile is gone by the time the click returns.
    EXPECT_EQ(ui::Haptics::instance().performed(), std::vector{ui::HapticKind::selectionClick});
}

// Paints the view straight into an image, without the host widget, for each theme in each
// direction. The pixels are then searched by side, which catches both a missing part and a part
// that fails to mirror.
TEST_F(RowTest, ListTileLeadsWithItsIconAndTrailsWithItsChevronInBothDirectionsAndThemes) {
    const ListTileData data{.leading = ui::Icon::material(u"devices"), .title = QStringLiteral("Devices"), .marked = true};
    for (const auto& theme : {lightTheme(), darkTheme()}) {
        const ListTileStyle style = listTileStyle(theme);
        const ListTileView view(data, style);
        const QSize size(320, view.heightForWidth(320));
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(theme.pageBackground);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            view.paint(painter, QRect(QPoint(), size), direction);
            painter.end();
            // At 320 px a third is 106, so the left strip covers columns 0 to 105 and the right
            // one 214 to 319. The names leading and trailing hold for left-to-right; the checks
            // swap the strips for the other direction.
            const int third = size.width() / 3;
            const QRect leading(0, 0, third, size.height());
            const QRect trailing(size.width() - third, 0, third, size.height());
            const bool ltr = direction == Qt::LeftToRight;
            // The icon's glyph in the leading colour; the unread dot in the mark colour.
            EXPECT_TRUE(holds(image, ltr ? leading : trailing, style.leadingColor)) << theme.isDark() << ltr;
            // The far side must be free of the icon's colour. Without this, an icon painted on
            // both sides would pass the check above.
            EXPECT_FALSE(holds(image, ltr ? trailing : leading, style.leadingColor)) << theme.isDark() << ltr;
            EXPECT_TRUE(holds(image, ltr ? trailing : leading, style.markColor)) << theme.isDark() << ltr;
            // The card's own colour in the middle, under no text.
            EXPECT_EQ(image.pixelColor(size.width() / 2, int(style.surface.margin.top() + style.padding.top() / 2)).rgb(),
                      style.surface.color.rgb());
        }
    }
}

TEST_F(RowTest, ARowElidesItsTitleWhileAnEntryTileWrapsIt) {
    // The phrase is 25 characters, so eight repeats give 200, far too many for one line at 300 px.
    const QString longTitle = QString(QStringLiteral("Terms of use and privacy ")).repeated(8);
    const AppTheme theme = lightTheme();
    const ListTileData shortData{.leading = ui::Icon::material(u"menu_book"), .title = QStringLiteral("Terms")};
    ListTileData longData = shortData;
    longData.title = longTitle;
    // The long data is a copy of the short with only its title changed. Equal heights therefore
    // show that the title stayed on the same number of lines.
    EXPECT_EQ(ListTileView(longData, listTileStyle(theme)).heightForWidth(300),
              ListTileView(shortData, listTileStyle(theme)).heightForWidth(300));
    const ListTileStyle entry = entryTileStyle(theme, theme.colors.primary);
    // The same two records under the entry style must differ in height, so wrapping comes from the
    // style and not from the data. The next check makes minHeight a floor for short titles.
    EXPECT_GT(ListTileView(longData, entry).heightForWidth(300), ListTileView(shortData, entry).heightForWidth(300));
    EXPECT_GE(ListTileView(shortData, entry).heightForWidth(300), int(entry.minHeight));

    // The host takes the height its painter asks for.
    ListTile tile(longData, [](const AppTheme& t) { return entryTileStyle(t, t.colors.primary); });
    // The host receives a function from theme to style instead of a finished style, and must still
    // arrive at the height of a view built directly from the entry style.
    EXPECT_EQ(tile.heightForWidth(300), ListTileView(longData, entry).heightForWidth(300));
    // New data replaces the old as a whole, and the lines property must follow it, title first and
    // subtitle second.
    tile.setData({.title = QStringLiteral("Language"), .subtitle = QStringLiteral("Deutsch")});
    EXPECT_EQ(tile.property("lines").toStringList(), (QStringList{QStringLiteral("Language"), QStringLiteral("Deutsch")}))
        << "automation reads a painted row's words";
}

// Runs the same steps for both kinds of bar. Tapping goes through the child widgets that carry the
// tab keys, while geometry is checked against a TabBarView made from the same labels and style.
TEST_F(RowTest, TabBarSelectsATappedTabOnceAndMirrorsRightToLeft) {
    for (TabBarKind kind : {TabBarKind::underline, TabBarKind::pill}) {
        // The record is emptied in each round, because the check for exactly one haptic would
        // otherwise also count the taps of the round before.
        ui::Haptics::instance().clearRecord();
        TabBar bar(kind, {QStringLiteral("Overview"), QStringLiteral("Rewards"), QStringLiteral("Network")});
        // The keys become the object names of the tabs' child widgets, which is what lets
        // findChild locate them below.
        bar.setTabKeys({QStringLiteral("tab-0"), QStringLiteral("tab-1"), QStringLiteral("tab-2")});
        bar.resize(420, bar.sizeHint().height());
        bar.show();
        QSignalSpy changed(&bar, &TabBar::currentChanged);
        auto* second = bar.findChild<QWidget*>(QStringLiteral("tab-1"));
        ASSERT_TRUE(second);
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        EXPECT_EQ(bar.currentIndex(), 1);
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        EXPECT_EQ(changed.count(), 1) << "the tab in force is not chosen again";
        EXPECT_EQ(ui::Haptics::instance().performed().size(), 1u);

        const TabBarView view(bar.labels(), tabBarStyle(kind, lightTheme()));
        const QRectF box(QPointF(), QSizeF(bar.size()));
        const QRectF ltr = view.tabRect(0, box, Qt::LeftToRight);
        const QRectF rtl = view.tabRect(0, box, Qt::RightToLeft);
        // Mirroring maps a left edge to the width minus the right edge. In the 420 px bar, a first
        // tab over 10 to 130 would mirror to 290 to 410, and 420 - 410 is 10 again.
        EXPECT_NEAR(ltr.left(), box.width() - rtl.right(), 0.5) << int(kind);
        bar.setLayoutDirection(Qt::RightToLeft);
        auto* first = bar.findChild<QWidget*>(QStringLiteral("tab-0"));
        EXPECT_NEAR(first->geometry().center().x(), rtl.center().x(), 1) << "the keys move with the tabs";
        // Indices are logical, not visual: the first tab now sits at the right, and tapping it
        // there still selects 0.
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        EXPECT_EQ(bar.currentIndex(), 0);
    }
}

// Two tabs share 400 px, so x = 100 and x = 300 fall in the left and right halves and tell which
// tab is underlined. The sampled row lies just above the bottom edge, inside the indicator.
TEST_F(RowTest, TabBarIndicatorSlidesToTheNewTab) {
    TabBar bar(TabBarKind::underline, {QStringLiteral("Mine"), QStringLiteral("New")});
    bar.resize(400, bar.sizeHint().height());
    const TabBarStyle style = tabBarStyle(TabBarKind::underline, lightTheme());
    const int indicatorRow = bar.height() - 2;
    const auto underlined = [&](const QImage& image, int x) { return colorDistance(image.pixelColor(x, indicatorRow), style.indicatorColor) < 24; };
    bar.setCurrentIndex(1);
    // Rendered before the clock moves, so the index has changed but the line must still lie under
    // the old tab. An indicator that jumped would fail here.
    const QImage start = test::render(bar);
    EXPECT_TRUE(underlined(start, 100));
    EXPECT_FALSE(underlined(start, 300));
    advance(400ms);
    const QImage end = test::render(bar);
    EXPECT_FALSE(underlined(end, 100));
    EXPECT_TRUE(underlined(end, 300));
}

// The onToggle handler only counts. The section does not flip itself on a tap, so it remains
// expanded until setExpanded is called further down.
TEST_F(RowTest, FlatSectionTogglesFromItsHeadingOnlyAndReplacesItsBody) {
    int toggles = 0;
    ExpandableSectionCard section({.title = QStringLiteral("Plans"), .isExpanded = true, .onToggle = [&] { ++toggles; },
                                   .body = new QLabel(QStringLiteral("first")), .heading = ExpandableSectionCard::Heading::flat});
    section.resize(360, 300);
    section.show();
    // Lets the layout run, since the clicks below aim at the centres of the body and the header
    // and need their final rectangles.
    QCoreApplication::processEvents();
    QTest::mouseClick(section.body(), Qt::LeftButton, {}, section.body()->rect().center());
    EXPECT_EQ(toggles, 0) << "a tap on the body is the body's";
    QTest::mouseClick(section.header(), Qt::LeftButton, {}, section.header()->rect().center());
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(ui::Haptics::instance().performed(), std::vector{ui::HapticKind::selectionClick});

    QPointer<QWidget> first = section.body();
    section.setBody(new QLabel(QStringLiteral("second")));
    // Checked without running the event loop, so setBody must delete the old body before it
    // returns. A caller may not keep using a body pointer after replacing it.
    EXPECT_FALSE(first) << "the old body is deleted";
    EXPECT_TRUE(section.body()->isVisible());

    section.setExpanded(false);
    advance(100ms);
    // The bounds are wide on purpose of the curve: at 100 ms the section has to be somewhere
    // between open and closed, whatever the easing.
    EXPECT_GT(section.openness(), 0.2);
    EXPECT_LT(section.openness(), 0.8);
    EXPECT_TRUE(section.body()->isVisible()) << "the body fades while the section closes over it";
    advance(150ms);
    // At 250 ms in total the closing is over. Openness must be exactly 0, and only then may the
    // body be hidden.
    EXPECT_DOUBLE_EQ(section.openness(), 0);
    EXPECT_FALSE(section.body()->isVisible());
}

}  // namespace
}  // namespace qm
