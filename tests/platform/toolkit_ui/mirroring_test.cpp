/*
 * Checks how layouts written for left-to-right are turned round for right-to-left: rectangles and
 * positions within a box, margins, and icons that point somewhere. The geometry is compared with
 * exact numbers from a table. Icons are painted into images in both directions and compared by
 * their ink, which needs the icon font to be installed.
 */
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

namespace qm::ui::test {
namespace {

constexpr auto LTR = Qt::LeftToRight;
constexpr auto RTL = Qt::RightToLeft;

// The logical rectangle is placed as in a left-to-right layout, in the same coordinates as its
// box; the expected one is where it must appear for the direction.
struct RectCase {
    const char* name;
    Qt::LayoutDirection direction;
    QRectF box;
    QRectF logical;
    QRectF expected;
};

class VisualRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(VisualRectTest, PlacesTheRectForTheDirection) {
    const auto& c = GetParam();
    EXPECT_EQ(visualRect(c.direction, c.box, c.logical), c.expected);
    // A logical left edge is the leading edge, so right-to-left it lands on the right side of the
    // mirrored rectangle.
    EXPECT_EQ(visualX(c.direction, c.box, c.logical.left()),
              c.direction == RTL ? c.expected.right() : c.expected.left());
    // Whole-pixel rects land on the same pixels as the fractional ones.
    EXPECT_EQ(visualRect(c.direction, c.box.toRect(), c.logical.toRect()), c.expected.toRect());
}

// Right-to-left, the distance from the box's left edge becomes the distance from its right edge.
// In withinAnOffsetBox the box spans 50 to 150 and the rectangle starts 10 in, so it ends at 140
// and, being 20 wide, starts at 120.
INSTANTIATE_TEST_SUITE_P(
    Table, VisualRectTest,
    testing::Values(RectCase{"leftToRightIsUnchanged", LTR, {0, 0, 100, 10}, {10, 2, 20, 6}, {10, 2, 20, 6}},
                    RectCase{"leadingEdgeGoesRight", RTL, {0, 0, 100, 10}, {0, 0, 24, 10}, {76, 0, 24, 10}},
                    RectCase{"trailingEdgeGoesLeft", RTL, {0, 0, 100, 10}, {76, 0, 24, 10}, {0, 0, 24, 10}},
                    RectCase{"centredStaysCentred", RTL, {0, 0, 100, 10}, {40, 0, 20, 10}, {40, 0, 20, 10}},
                    RectCase{"withinAnOffsetBox", RTL, {50, 0, 100, 10}, {60, 0, 20, 10}, {120, 0, 20, 10}},
                    RectCase{"wholeBoxIsItself", RTL, {8, 4, 60, 10}, {8, 4, 60, 10}, {8, 4, 60, 10}},
                    RectCase{"thirdOfThreeCellsIsFirst", RTL, {0, 0, 390, 68}, {260, 0, 130, 68}, {0, 0, 130, 68}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisualMargins, SwapLeadingAndTrailingOnlyRightToLeft) {
    // QMarginsF takes left, top, right, bottom, so 12 and 40 trade places while 4 and 6 stay.
    const QMarginsF padding(12, 4, 40, 6);
    EXPECT_EQ(visualMargins(LTR, padding), padding);
    EXPECT_EQ(visualMargins(RTL, padding), QMarginsF(40, 4, 12, 6));
}

QImage drawn(const Icon& icon, Qt::LayoutDirection direction) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, which would count as ink in the comparison.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    paintIcon(painter, QRectF(0, 0, 48, 48), icon, Qt::black, 40);
    return image;
}

// Sum of the alpha differences: 0 for the same ink.
double inkDistance(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
    // Scales the sum so that one fully inked pixel against an empty one counts as 1.
    return sum / 255;
}

TEST(DirectionalIcons, PointTheOtherWayRightToLeftAndOthersStay) {
    if (!isIconFontAvailable(IconFamily::material)) GTEST_SKIP() << "icon font not installed";
    for (const char* name : {"chevron_right", "arrow_back"}) {
        const Icon icon = Icon::material(QString::fromLatin1(name));
        const QImage ltr = drawn(icon, LTR);
        const QImage rtl = drawn(icon, RTL);
        // Edge smoothing may differ between a glyph painted mirrored and a flipped image, so
        // equality is not asked for. The right-to-left icon must be at least four times closer to
        // the flipped image than to the unflipped one.
        EXPECT_LT(inkDistance(rtl, ltr.mirrored(true, false)), inkDistance(rtl, ltr) / 4) << name;
    }
    const Icon devices = Icon::material(u"devices");
    EXPECT_EQ(drawn(devices, RTL), drawn(devices, LTR)) << "a picture of things is not mirrored";
    // Shows that this icon is not symmetric; if it were, the equality above would hold even for a
    // mirrored icon.
    EXPECT_NE(drawn(devices, LTR), drawn(devices, LTR).mirrored(true, false));
}

}  // namespace
}  // namespace qm::ui::test
