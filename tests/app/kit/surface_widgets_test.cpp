// The kit's surfaces: card styles, callouts, empty states and the text blocks they paint with.
#include "app/kit/active_theme.h"
#include "app/kit/callout.h"
#include "app/kit/card_styles.h"
#include "app/kit/empty_state.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "support/render.h"
#include "tests/app/kit/pixels.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

using test::colorDistance;

// The leftmost and rightmost columns of `image` holding a pixel near `color`, or {-1, -1}.
std::pair<int, int> columnsOf(const QImage& image, QColor color, QRect band) {
    // Starts as the "nothing found" answer. Columns are visited from left to right, so the first
    // hit fixes `first` and each later hit moves `second`: matches in columns 12 to 35 give {12,
    // 35}.
    std::pair<int, int> found{-1, -1};
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            // Wider than an exact match, so the softened edges of a glyph count too and the
            // reported columns lie close to its real outline.
            if (colorDistance(image.pixelColor(x, y), color) > 40) continue;
            if (found.first < 0) found.first = x;
            found.second = x;
        }
    }
    return found;
}

// Fixture for views that are measured or painted without animation, so it installs no clock. The
// theme is restored on the way out because some tests switch it to dark.
class SurfaceTest : public testing::Test {
protected:
    SurfaceTest() {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{420, 800, 1});
    }
    ~SurfaceTest() override { ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No); }

    // A painter view drawn on the page background of `theme`.
    template <typename View>
    static QImage paintView(const View& view, QSize size, Qt::LayoutDirection direction, const AppTheme& theme) {
        // Works for a view with a paint(painter, rect, direction) method, without a widget around
        // it. The fill matters: a translucent surface needs the theme's page colour behind it to
        // give the pixels a user would see.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(theme.pageBackground);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view.paint(painter, QRect(QPoint(), size), direction);
        return image;
    }
};

// One text and how it should be broken. maxLines of 0 means no limit. lines of 0 means no fixed
// count: a non-empty text must then give more than two lines, and an empty one none at all.
struct BlockCase {
    const char* name;
    QString text;
    double width;
    int maxLines;
    int lines;
    bool elided;
};

const BlockCase kBlocks[] = {
    {"short_fits_one_line", QStringLiteral("Connected"), 300, 0, 1, false},
    {"long_wraps_without_limit", QString(QStringLiteral("word ")).repeated(40), 200, 0, 0, false},
    {"long_cut_to_two_lines", QString(QStringLiteral("word ")).repeated(40), 200, 2, 2, true},
    {"single_line_elides", QString(QStringLiteral("word ")).repeated(40), 200, 1, 1, true},
    {"unbroken_run_elides", QString(80, QLatin1Char('x')), 200, 1, 1, true},
    {"empty_is_no_line", QString(), 200, 0, 0, false},
    // A break was once drawn as a second line inside the first one's height.
    {"line_break_starts_a_line", QStringLiteral("Restart at 02:00.\nPlain text."), 300, 0, 2, false},
    {"line_break_on_one_line_joins_the_lines", QStringLiteral("Restart at 02:00.\nPlain text."), 300, 1, 1, false},
};

class TextBlockTest : public SurfaceTest, public testing::WithParamInterface<BlockCase> {};

// Lays the text out in the body font and judges count, ellipsis and width separately, so a wrong
// break and a wrong cut fail in different places.
TEST_P(TextBlockTest, WrapsAndCutsAsAsked) {
    const BlockCase& c = GetParam();
    const QFont font = textFont(TextRole::body);
    const TextBlock block = layoutText(c.text, font, c.width, c.maxLines);
    if (c.lines > 0) EXPECT_EQ(block.lines.size(), c.lines);
    else if (!c.text.isEmpty()) EXPECT_GT(block.lines.size(), 2);
    else EXPECT_TRUE(block.isEmpty());
    // U+2026 is the single ellipsis character. The emptiness check comes first because constLast()
    // may not be called on an empty list.
    EXPECT_EQ(!block.isEmpty() && block.lines.constLast().endsWith(QChar(0x2026)), c.elided);
    // Each line must fit, including the run of 80 letters that offers no place to break. The extra
    // pixel covers fractional font metrics: at a width of 200, up to 201 passes.
    for (const QString& line : block.lines) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), c.width + 1) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextBlockTest, testing::ValuesIn(kBlocks), [](const auto& info) { return std::string(info.param.name); });

// Checks that a card made through makeCard shows what cardStyle promises for the same kind, tone
// and theme.
TEST_F(SurfaceTest, CardKindsTakeTheirThemesColours) {
    for (const auto& theme : {lightTheme(), darkTheme()}) {
        // makeCard is given no theme, so the active one has to be switched first. cardStyle takes
        // the theme as an argument, and both must speak of the same one.
        ActiveTheme::instance().setTheme(theme, ui::Animate::No);
        for (CardKind kind : {CardKind::elevated, CardKind::outlined, CardKind::tinted, CardKind::flat}) {
            std::unique_ptr<ui::Card> card(makeCard({.kind = kind, .tone = Tone::error}));
            card->resize(200, 100);
            const QImage image = test::render(*card);
            const QColor centre = image.pixelColor(100, 50);
            const ui::CardStyle style = cardStyle({.kind = kind, .tone = Tone::error}, theme);
            // Only an opaque colour can be compared with the rendered pixel. A translucent one
            // mixes with its background, so for those the style is checked instead.
            if (style.color.alpha() == 255) {
                EXPECT_EQ(centre.rgb(), style.color.rgb()) << int(kind) << theme.isDark();
            } else {
                // A wash over whatever is behind: its tone shows through.
                EXPECT_GT(style.color.alpha(), 0);
                // QColor::rgb() leaves out the alpha, so this compares the hue of the wash alone.
                // The error tone reaches only the tinted kind; another translucent kind must use
                // the primary colour.
                EXPECT_EQ(style.color.rgb(), kind == CardKind::tinted ? theme.colors.error.rgb() : theme.colors.primary.rgb());
            }
        }
    }
}

// The shadow has to fit in the margin the card reserves, since a widget cannot paint outside its
// own rectangle.
TEST_F(SurfaceTest, ElevatedCardDrawsItsShadowInsideItsMargin) {
    std::unique_ptr<ui::Card> card(makeCard({.kind = CardKind::elevated}));
    card->resize(200, 100);
    const QImage image = test::render(*card);
    const ui::CardStyle style = cardStyle({.kind = CardKind::elevated}, lightTheme());
    // Keeps the sample inside the widget. With a margin of 8 the face ends above row 92 and the
    // sample is row 94; with 2 or less it would fall on row 100, past the last one.
    ASSERT_GT(style.margin.bottom(), 2);
    // Just under the card's face, inside the widget: the shadow, not nothing.
    EXPECT_GT(image.pixelColor(100, 100 - int(style.margin.bottom()) + 2).alpha(), 0);
}

// Paints each tone in both themes and both directions, and finds the icon by its tone's colour.
// The content has no title, only a body text.
TEST_F(SurfaceTest, CalloutPutsItsIconAtTheLeadingEdgeAndTakesItsToneInBothThemes) {
    const CalloutContent content{ui::Icon::material(u"warning"), QString(), QStringLiteral("Deleting cannot be undone.")};
    for (const auto& theme : {lightTheme(), darkTheme()}) {
        for (Tone tone : {Tone::info, Tone::success, Tone::warning, Tone::error}) {
            const CalloutStyle style = calloutStyle(tone, theme, false);
            const CalloutView view(content, style);
            const QSize size(320, view.heightForWidth(320));
            // Limits the search in height to the icon's rows but keeps the full width, so an icon
            // on the wrong side is found there and not overlooked.
            const QRect iconBand(0, int(style.padding.top()), size.width(), int(style.iconSize));
            const auto ltr = columnsOf(paintView(view, size, Qt::LeftToRight, theme), toneColor(tone, theme.colors), iconBand);
            const auto rtl = columnsOf(paintView(view, size, Qt::RightToLeft, theme), toneColor(tone, theme.colors), iconBand);
            // Must come before the edge checks: a colour that was not found gives -1, which would
            // pass the "less than" check below.
            ASSERT_GE(ltr.first, 0);
            ASSERT_GE(rtl.first, 0);
            EXPECT_LT(ltr.first, int(style.padding.left() + style.iconSize));
            EXPECT_GT(rtl.second, size.width() - int(style.padding.right() + style.iconSize));
            // Compares the icon's distance from the left edge with its mirrored distance from the
            // right, with 3 px of slack. With 18 on the left and a last column of 301, that is 18
            // < 319 - 301 + 3 = 21.
            EXPECT_LT(ltr.first, size.width() - 1 - rtl.second + 3);
        }
    }
}

TEST_F(SurfaceTest, CalloutGrowsToShowALongTextWhole) {
    Callout callout(Tone::info, ui::Icon::material(u"info"), QStringLiteral("Response time"),
                    QString(QStringLiteral("We answer within a day. ")).repeated(12));
    // Less width means more lines, so the height has to grow as the callout narrows.
    EXPECT_GT(callout.heightForWidth(240), callout.heightForWidth(640));
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->addWidget(&callout);
    // The stretch absorbs what is left of the 800 px. The callout therefore gets the height it
    // asks for, which the check below compares with heightForWidth.
    column->addStretch(1);
    host.resize(240, 800);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(callout.height(), callout.heightForWidth(callout.width()));
    column->removeWidget(&callout);
    // Adding the callout to the layout made `host` its parent. `host` is declared later and
    // destroyed first, and would delete this stack object, so the callout is released beforehand.
    callout.setParent(nullptr);
}

TEST_F(SurfaceTest, EmptyStateCutsALongTitleToTwoLinesAndPlacesItsActionUnderTheWords) {
    const QString longTitle = QString(QStringLiteral("Nothing here yet ")).repeated(10);
    const EmptyStateStyle style = emptyStateStyle(lightTheme());
    const EmptyStateView shortView({.title = QStringLiteral("Nothing here"), .line = QStringLiteral("Pull to refresh.")}, style);
    const EmptyStateView longView({.title = longTitle, .line = QStringLiteral("Pull to refresh.")}, style);
    // The title wraps within the width left by the padding, so the expected block is laid out at
    // that width and not at 300.
    const TextBlock twoLines = layoutText(longTitle, style.titleFont, 300 - style.padding.left() - style.padding.right(), 2);
    const TextBlock oneLine = layoutText(QStringLiteral("Nothing here"), style.titleFont, 300, 2);
    // Both views share the style and the line below the title, so everything but the title cancels
    // out. The difference must be that of two title lines against one.
    EXPECT_NEAR(longView.heightForWidth(300) - shortView.heightForWidth(300), twoLines.height() - oneLine.height(), 1);

    int taps = 0;
    EmptyState state({.icon = ui::Icon::material(u"inbox"), .title = longTitle, .line = QStringLiteral("Pull to refresh.")});
    ui::Button* action = state.setAction(QStringLiteral("Refresh"), [&taps] { ++taps; });
    // Sized only after the action is set, so that the height asked for includes the button.
    state.resize(300, state.heightForWidth(300));
    state.show();
    QCoreApplication::processEvents();
    // A view built from the widget's own content and rectangle tells where the words end. The
    // button may start there or lower, and must still end within the widget.
    EXPECT_GE(action->geometry().top(), int(EmptyStateView(state.content(), style).contentBottom(state.rect())));
    EXPECT_LE(action->geometry().bottom(), state.height());
    // Without a position the click goes to the button's centre, which also shows that nothing in
    // the state's layout takes the press from it.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace qm
