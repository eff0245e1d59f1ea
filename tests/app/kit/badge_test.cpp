/*
 * Checks badges by their size hints and by the pixels they paint. BadgeLooks runs under each entry
 * of kThemes and covers colours and the shapes of count and dot badges. BadgeLayout runs under the
 * first entry alone and covers shortened text and mirroring. Most samples are taken where only the
 * fill can be, such as the padding or an edge, so that text does not disturb them.
 */
#include "app/kit/badge.h"
#include "support/render.h"
#include "tests/app/kit/marks_fixture.h"

namespace qm::test {
namespace {

// The radius of 0 makes the fill reach the edges and corners, so edge pixels can be sampled. The
// text colour is a function of the theme, not a fixed colour, which lets a later theme switch
// change it.
BadgeStyle squareStyle() {
    BadgeStyle style;
    style.font = textFont(TextRole::caption, QFont::Bold);
    style.fill = Text::primary();
    style.textColor = [](const AppTheme& theme) { return theme.colors.onPrimary; };
    style.padding = scaledSymmetricPadding(10, 4);
    style.radius = 0;
    return style;
}

// The tolerance of 24 also accepts pixels slightly off the ink colour, as smoothed glyph edges
// are.
int inkCount(const QImage& image, const QColor& ink) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += near(image.pixelColor(x, y), ink, 24) ? 1 : 0;
    return count;
}

using BadgeLooks = MarksTest;

TEST_P(BadgeLooks, FillAndTextFollowTheThemeShownWhenPainted) {
    // Made under the other theme: the colours are the roles of the one shown when it paints.
    ActiveTheme::instance().setTheme(ActiveTheme::instance().theme().isDark() ? lightTheme() : darkTheme(), ui::Animate::No);
    Badge badge(squareStyle(), QStringLiteral("NEW"));
    // The switch comes after construction, so a badge that had stored its colours when made would
    // paint those of the other theme.
    ActiveTheme::instance().setTheme(GetParam().theme(), ui::Animate::No);
    const QImage image = render(badge, QStringLiteral("badge_") + QString::fromLatin1(GetParam().name));
    // x = 2 lies in the left padding, before any text, so this pixel shows the fill.
    EXPECT_TRUE(near(image.pixelColor(2, image.height() / 2), colors().primary));
    EXPECT_GT(inkCount(image, colors().onPrimary), 0) << "the text is drawn in the on-primary colour";
}

// One digit gives a hint as wide as it is high. "99+" may grow in width only, so that badges side
// by side keep one height.
TEST_P(BadgeLooks, CountStaysADiscUntilItNeedsMoreRoom) {
    const Badge one(countBadgeStyle(), QStringLiteral("7"));
    const Badge many(countBadgeStyle(), QStringLiteral("99+"));
    const Badge dot(dotBadgeStyle(Text::error()));
    EXPECT_EQ(one.sizeHint().width(), one.sizeHint().height());
    EXPECT_GT(many.sizeHint().width(), many.sizeHint().height());
    EXPECT_EQ(many.sizeHint().height(), one.sizeHint().height());
    // Rounded up as a widget size must be whole: a scaled side of 8.8 gives 9.
    const int dotSide = int(std::ceil(scaledSpacing(8)));
    EXPECT_EQ(dot.sizeHint(), QSize(dotSide, dotSide));
    const QImage disc = painted(one.sizeHint(), [&](QPainter& p, const QRectF& box) { one.view().paint(p, box); });
    // The sample near the top centre is inside the disc but above the digit, while the corner at
    // 0,0 is outside the disc and must stay transparent.
    EXPECT_TRUE(near(disc.pixelColor(disc.width() / 2, 3), colors().error)) << "filled in the error colour";
    EXPECT_EQ(disc.pixelColor(0, 0).alpha(), 0) << "round, not square";
}

INSTANTIATE_TEST_SUITE_P(Themes, BadgeLooks, testing::ValuesIn(kThemes), themeName);

class BadgeLayout : public MarksTest {};

TEST_P(BadgeLayout, LongTextEndsInAnEllipsisInsideThePill) {
    Badge badge(squareStyle(), QStringLiteral("Awaiting a reply from the support team"));
    // If the badge could not shrink below its full text, the narrow width used below would not be
    // a valid layout.
    ASSERT_LT(badge.minimumSizeHint().width(), badge.sizeHint().width()) << "a long text lets the badge shrink";
    // A third of the full width is too narrow for the text, so it has to be shortened.
    const int width = badge.sizeHint().width() / 3;
    badge.resize(width, badge.sizeHint().height());
    const QString shown = badge.view().shownText(width);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    const QImage image = render(badge);
    // Nothing but the fill in the trailing padding: the text stops before it.
    const int padding = int(squareStyle().padding.right());
    // Starts one pixel inside the padding to leave room for rounding: with a width of 100 and a
    // padding of 10, columns 91 to 99 are checked. The assertion stops at the first stray pixel
    // instead of reporting each one.
    for (int x = image.width() - padding + 1; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_TRUE(near(image.pixelColor(x, y), colors().primary)) << "ink at " << x << "," << y;
}

TEST_P(BadgeLayout, RightToLeftStartsTheFillAndTheIconAtTheRight) {
    BadgeStyle style = squareStyle();
    // One end is clearly red and the other clearly blue, so comparing the two channels tells which
    // end a pixel is near. White is far from both and marks the icon.
    style.fill = Text::fixed(QColor(0xD0, 0x20, 0x20));
    style.fillEnd = Text::fixed(QColor(0x20, 0x20, 0xD0));
    style.textColor = Text::fixed(Qt::white);
    style.iconSize = scaledIconSize(18);
    style.gap = scaledSpacing(4);
    // A blank text: all the ink is the icon's.
    Badge badge(style, QStringLiteral("    "));
    badge.setIcon(ui::Icon::material(u"star"));
    // The same badge is flipped between renders, so the direction must be taken into account at
    // painting and not fixed at construction.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        badge.setLayoutDirection(direction);
        const QImage image = render(badge);
        const int middle = image.height() / 2;
        // The leading edge is column 0 from left to right and the last column from right to left.
        const QColor leading = image.pixelColor(direction == Qt::LeftToRight ? 0 : image.width() - 1, middle);
        EXPECT_GT(leading.red(), leading.blue()) << "the gradient starts at the leading edge";
        // The mean x of the white pixels gives the icon's centre. In an image 60 wide, a mean of
        // 15 lies below 30, so the icon is on the left.
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), Qt::white, 40)) sum += x, ++count;
        // Stops before a division by zero if no icon was painted.
        ASSERT_GT(count, 0);
        const bool iconLeft = sum / count < image.width() / 2.0;
        EXPECT_EQ(iconLeft, direction == Qt::LeftToRight);
    }
}

INSTANTIATE_TEST_SUITE_P(Light, BadgeLayout, testing::Values(kThemes[0]), themeName);

}  // namespace
}  // namespace qm::test
