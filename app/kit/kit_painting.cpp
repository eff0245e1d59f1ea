/*
 * Shared drawing helpers: a font by pixel size, a box with separately rounded corners and an inner
 * border, and a spinner arc. Both paintBox forms end in roundedPath, and the painting helpers save
 * and restore the painter, so callers keep their own pen and brush.
 */
#include "app/kit/kit_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qm {

QFont kitFont(double pixelSize, int weight, double letterSpacing) {
    QFont font;
    // QFont takes whole pixel sizes above 0, hence the rounding and the floor of 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QPainterPath roundedPath(const QRectF& r, CornerRadii c) {
    // Keeps neighbouring corners from overlapping: in a box of 100 by 20, a radius of 50 becomes
    // 10.
    const double limit = std::min(r.width(), r.height()) / 2;
    const double tl = std::min(c.topLeft, limit), tr = std::min(c.topRight, limit);
    const double bl = std::min(c.bottomLeft, limit), br = std::min(c.bottomRight, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt counts angles anticlockwise from three o'clock, so a sweep of -90 from 90 runs clockwise
    // from the top to the right edge; the other corners follow on in the same direction.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paintBox(QPainter& p, const QRectF& rect, CornerRadii radii, const QBrush& fill, const QColor& border,
              double borderWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(rect, radii), fill);
    if (borderWidth > 0 && border.isValid() && border.alpha() > 0) {
        // A stroke is centred on its path, so the path moves in by half the width. With a border
        // of 2 and a radius of 8, the path lies 1 inside with a radius of 7, and the outer edge
        // still follows the fill.
        const double half = borderWidth / 2;
        const auto inset = [half](double r) { return std::max(0.0, r - half); };
        p.setPen(QPen(border, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(rect.adjusted(half, half, -half, -half),
                               {inset(radii.topLeft), inset(radii.topRight), inset(radii.bottomLeft),
                                inset(radii.bottomRight)}));
    }
    p.restore();
}

void paintBox(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
              double borderWidth) {
    paintBox(p, rect, CornerRadii{radius, radius, radius, radius}, fill, border, borderWidth);
}

void paintSpinner(QPainter& p, const QRectF& box, const QColor& color, double strokeWidth, double phase) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const double half = strokeWidth / 2;
    const QRectF arc = box.adjusted(half, half, -half, -half);
    // The arc grows and shrinks while the whole turns, as an indeterminate spinner does.
    const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    // Two whole turns per phase cycle, so phase 1 meets phase 0 without a jump.
    const double start = -phase * 720;
    // drawArc takes sixteenths of a degree, and negative values run clockwise.
    p.drawArc(arc, int(start * 16), int(-sweep * 16));
    p.restore();
}

}  // namespace qm
