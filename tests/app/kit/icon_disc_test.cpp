/*
 * Paints icon discs onto transparent images and compares chosen pixels with the colours of the
 * active theme. The suite reuses the MarksTest fixture, which sets the theme and metrics before a
 * test body builds its styles, and runs once for each entry of kThemes. Styles go through
 * paintedDisc where the disc alone matters, while tests that set a text glyph drive an
 * IconDiscView directly. Sample points are picked by geometry, so changing a side, a glow spread
 * or an icon size means moving them too.
 */
#include "app/kit/icon_disc.h"
#include "platform/toolkit/ui/lerp.h"
#include "tests/app/kit/marks_fixture.h"

namespace qm::test {
namespace {

// The view's size includes the room for the glow, but paint() wants the box of the disc itself, so
// the spread is taken off each side again. With side 48 and spread 6 the image is 60 wide and the
// disc gets the middle 48.
QImage paintedDisc(const IconDiscStyle& style, ui::Icon icon = {}) {
    const IconDiscView view(style, icon);
    const QSizeF size = view.size();
    return painted(size.toSize(), [&](QPainter& p, const QRectF& box) {
        const double spread = style.glow > 0 ? style.glowSpread : 0;
        view.paint(p, box.adjusted(spread, spread, -spread, -spread));
    });
}

using IconDiscLooks = MarksTest;

TEST_P(IconDiscLooks, TintsTakeTheToneOfTheThemeShown) {
    const double side = scaledSpacing(40);
    // A third argument of -1 gives a circle, while the 0 further down fills the square right into
    // its corner.
    const QImage round = paintedDisc(tintedDiscStyle(Text::primary(), side, -1, scaledIconSize(22), 0.12));
    // A faint tint keeps few bits of its colour: a wider tolerance.
    EXPECT_TRUE(near(round.pixelColor(int(side / 2), 3), ui::withOpacity(colors().primary, 0.12), 12));
    EXPECT_EQ(round.pixelColor(0, 0).alpha(), 0) << "a circle leaves its corners empty";

    const QImage square = paintedDisc(tintedDiscStyle(Text::error(), side, 0, scaledIconSize(22), 0.5));
    EXPECT_TRUE(near(square.pixelColor(0, 0), ui::withOpacity(colors().error, 0.5)));
}

TEST_P(IconDiscLooks, HeroRunsFromPrimaryToSecondaryAndDangerIsRinged) {
    const IconDiscStyle hero = heroDiscStyle();
    const QImage gradient = paintedDisc(hero);
    const int side = gradient.width();
    // Points on the diagonal, just inside the circle, away from the centred icon.
    const int near0 = int(side * 0.2), near1 = int(side * 0.8);
    // At 0.2 of the side on both axes the point is about 0.42 of the side from the centre, within
    // the radius of 0.5, and a fifth of the way along the diagonal gradient.
    EXPECT_TRUE(near(gradient.pixelColor(near0, near0), ui::lerpColor(colors().primary, colors().secondary, 0.2), 12));
    EXPECT_TRUE(near(gradient.pixelColor(near1, near1), ui::lerpColor(colors().primary, colors().secondary, 0.8), 12));

    const QImage danger = paintedDisc(dangerDiscStyle());
    const int middle = danger.height() / 2;
    // At half height the circle touches the left edge, so column 1 falls on the ring and the
    // column further in falls on the plain tint.
    const QColor ring = danger.pixelColor(1, middle);
    const QColor inside = danger.pixelColor(int(scaledSpacing(8)), middle);
    EXPECT_TRUE(near(inside, ui::withOpacity(colors().error, 0.1), 12));
    EXPECT_GT(ring.alpha(), inside.alpha()) << "the ring is stronger than the tint";
}

TEST_P(IconDiscLooks, GlowWidensTheDiscAndShowsAroundIt) {
    IconDiscStyle style = tintedDiscStyle(Text::success(), 48, -1, 24, 0.2);
    const QImage plain = paintedDisc(style);
    style.glow = 0.3;
    style.glowSpread = 6;
    IconDisc host(style, ui::Icon::material(u"spa"));
    // The widget grows by the spread on both sides: 48 + 2 * 6 = 60.
    EXPECT_EQ(host.size(), QSize(60, 60));
    const QImage glowing = paintedDisc(style);
    EXPECT_EQ(plain.width(), 48);
    // The disc starts 6 pixels down, so row 2 lies in the margin above it, where only the halo can
    // leave ink.
    EXPECT_GT(glowing.pixelColor(30, 2).alpha(), 0) << "a halo above the disc";
}

TEST_P(IconDiscLooks, AFlagGlyphTakesTheIconsPlace) {
    IconDiscView view(tintedDiscStyle(Text::primary(), 40, -1, 22, 0.3));
    const QImage empty = painted(QSize(40, 40), [&](QPainter& p, const QRectF& box) { view.paint(p, box); });
    view.setGlyph(QStringLiteral("AB"));
    const QImage glyph = painted(QSize(40, 40), [&](QPainter& p, const QRectF& box) { view.paint(p, box); });
    EXPECT_NE(empty, glyph);
}

// Whether some pixel of `image` is `color`, give or take the anti-aliasing.
bool shows(const QImage& image, const QColor& color) {
    // Stops at the first match. The comparison includes alpha, so a transparent pixel does not
    // count as an opaque colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), color, 12)) return true;
    return false;
}

TEST_P(IconDiscLooks, ABareIconPaintsTheGlyphAloneInItsTone) {
    const QImage bare = paintedDisc(bareIconStyle(Text::error(), 24), ui::Icon::material(u"error_outline"));
    EXPECT_EQ(bare.size(), QSize(24, 24));
    // A disc would reach the middle of each edge; the glyph keeps clear of them.
    EXPECT_EQ(bare.pixelColor(12, 0).alpha(), 0) << "no disc behind the glyph";
    EXPECT_EQ(bare.pixelColor(0, 12).alpha(), 0) << "no disc behind the glyph";
    EXPECT_TRUE(shows(bare, colors().error));
}

TEST_P(IconDiscLooks, HaloAndGlyphTakeColoursOfTheirOwn) {
    const QColor shadow(0xFF, 0xD7, 0x00);
    IconDiscStyle style{.side = 48, .tone = Text::primary(), .fill = Text::fixed(Qt::white), .glow = 1, .glowSpread = 6,
                        .glowColor = Text::fixed(shadow), .glyphFont = QFont(QStringLiteral("Noto Sans"), 28, QFont::Bold),
                        .glyphColor = Text::error()};
    IconDiscView view(style);
    view.setGlyph(QStringLiteral("W"));
    const QImage image = painted(view.size().toSize(), [&](QPainter& p, const QRectF& box) { view.paint(p, box.adjusted(6, 6, -6, -6)); });
    // Going through rgb() below drops the alpha, which makes the faint pixel opaque and comparable
    // with the opaque shadow colour.
    const QColor halo = image.pixelColor(30, 2);
    EXPECT_GT(halo.alpha(), 0);
    // A faint pixel keeps few bits of its colour: a wide tolerance.
    EXPECT_TRUE(near(QColor(halo.rgb()), shadow, 30)) << "the halo in its own colour, not the tone";
    EXPECT_TRUE(shows(image, colors().error)) << "the glyph in its colour";
}

INSTANTIATE_TEST_SUITE_P(Themes, IconDiscLooks, testing::ValuesIn(kThemes), themeName);

}  // namespace
}  // namespace qm::test
