/*
 * Paints the landscape backdrop into any rectangle, back to front: sky, glow, clouds, orbits,
 * dots, birds, hills, snow and a closing tint. Positions and sizes are fractions of the rectangle,
 * so the picture scales with it. The dark flag picks the palette and the opacities, while the
 * shapes stay the same. Most colours are translucent, so changing the order of the steps changes
 * the result.
 */
#include "app/connection/screens/connection_scene_painter.h"

#include "app/kit/palettes.h"
#include "platform/toolkit/ui/lerp.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <initializer_list>

namespace qm {
namespace {

using ui::withOpacity;

struct Fraction {
    double x, y;
};

// Maps fractions of the area to points. Values below 0 or above 1 are allowed and land outside it,
// which lets the hills run past the edges.
QPolygonF polygon(const QRectF& c, std::initializer_list<Fraction> points) {
    QPolygonF shape;
    for (const Fraction& p : points) shape << QPointF(c.left() + p.x * c.width(), c.top() + p.y * c.height());
    return shape;
}

void fill(QPainter& painter, const QPolygonF& shape, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(shape);
}

// Three circles on a rounded bar, 4r wide in all, from r left of the given point to 3r right of
// it.
void cloud(QPainter& painter, QPointF at, double r, const QColor& color) {
    QPainterPath shape;
    shape.addEllipse(at, r, r);
    shape.addEllipse(at + QPointF(0.9 * r, -0.35 * r), 1.25 * r, 1.25 * r);
    shape.addEllipse(at + QPointF(2 * r, 0), 0.95 * r, 0.95 * r);
    shape.addRoundedRect(QRectF(at.x() - r, at.y(), 4 * r, 0.85 * r), r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // simplified() merges the overlapping parts into one outline; under the path's default
    // odd-even rule the overlaps would be left unfilled.
    painter.drawPath(shape.simplified());
}

}  // namespace

void ConnectionScenePainter::paint(QPainter& painter, const QRectF& c) const {
    const double w = c.width(), h = c.height();
    if (w <= 0 || h <= 0) return;
    const auto at = [&](double fx, double fy) { return QPointF(c.left() + fx * w, c.top() + fy * h); };
    // Thin lines never go below a width of 1: an area 200 wide would give 0.8 and gets 1, one 500
    // wide gets 2.
    const double stroke = std::max(1.0, 0.004 * w);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const palette::ScenePalette& colors = palette::scene(m_dark);
    using palette::color;
    QLinearGradient sky(c.topLeft(), c.bottomLeft());
    sky.setColorAt(0, color(colors.sky[0]));
    sky.setColorAt(0.5, color(colors.sky[1]));
    sky.setColorAt(1, color(colors.sky[2]));
    painter.fillRect(c, sky);

    // Alignment (0.15, -0.35): from the centre, fractions of the half sides.
    const QPointF glowCentre(c.center().x() + 0.15 * w / 2, c.center().y() - 0.35 * h / 2);
    QRadialGradient glow(glowCentre, 0.62 * std::min(w, h));
    const QColor glowColor = withOpacity(Qt::white, m_dark ? 0.08 : 0.72);
    glow.setColorAt(0, glowColor);
    glow.setColorAt(1, withOpacity(glowColor, 0));
    // Filling the whole area is fine here, since beyond its radius the gradient carries on with
    // its last, fully transparent colour.
    painter.fillRect(c, glow);

    const QColor cloudColor = withOpacity(color(colors.cloud), m_dark ? 0.08 : 0.74);
    cloud(painter, at(0.02, 0.2), 0.045 * w, cloudColor);
    cloud(painter, at(0.7, 0.27), 0.045 * w, cloudColor);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(color(colors.orbit), m_dark ? 0.2 : 0.13), stroke));
    // The factors are full widths, halved into radii. The largest ellipse reaches 0.51 of the
    // width to each side of its centre at 0.51, so it touches the left edge and passes the right
    // one slightly.
    for (double f : {0.62, 0.82, 1.02}) painter.drawEllipse(at(0.51, 0.44), f * w / 2, 0.7 * f * h / 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color(colors.dots), m_dark ? 0.45 : 0.56));
    for (const Fraction& dot : {Fraction{0.14, 0.39}, Fraction{0.76, 0.21}, Fraction{0.88, 0.51}}) {
        painter.drawEllipse(at(dot.x, dot.y), 0.01 * w, 0.01 * w);
    }

    QPen wing(withOpacity(color(colors.birds), m_dark ? 0.3 : 0.22), stroke);
    wing.setCapStyle(Qt::RoundCap);
    painter.setPen(wing);
    painter.setBrush(Qt::NoBrush);
    for (const Fraction& bird : {Fraction{0.16, 0.13}, Fraction{0.24, 0.18}, Fraction{0.83, 0.15}}) {
        const QPointF p = at(bird.x, bird.y);
        // Each bird is two arcs that meet at p, with the control points above it, and spans 0.036
        // of the width.
        QPainterPath wings(p - QPointF(0.018 * w, 0));
        wings.quadTo(p + QPointF(-0.0081 * w, -0.018 * w), p);
        wings.quadTo(p + QPointF(0.0081 * w, -0.018 * w), p + QPointF(0.018 * w, 0));
        painter.drawPath(wings);
    }

    // The far range goes first, so that the near one overlaps it.
    fill(painter,
         polygon(c, {{-0.1, 0.72}, {0.14, 0.43}, {0.27, 0.63}, {0.47, 0.34}, {0.62, 0.59}, {0.79, 0.4}, {1.08, 0.72}}),
         withOpacity(color(colors.farHills), m_dark ? 0.38 : 0.58));
    fill(painter,
         polygon(c, {{-0.08, 1.0}, {0.18, 0.61}, {0.35, 0.83}, {0.63, 0.55}, {0.82, 0.76}, {1.08, 0.59}, {1.08, 1.0}}),
         withOpacity(color(colors.nearHills), m_dark ? 0.46 : 0.2));
    const QColor snow = withOpacity(Qt::white, m_dark ? 0.18 : 0.78);
    // The first two peaks are corner points of the near hills above and must move with them. The
    // third is centred past the right edge, so only its left part, from 0.965 on, falls inside the
    // area.
    for (const Fraction& peak : {Fraction{0.18, 0.61}, Fraction{0.63, 0.55}, Fraction{1.02, 0.61}}) {
        const double x = peak.x, y = peak.y;
        fill(painter,
             polygon(c, {{x - 0.055, y + 0.08}, {x, y}, {x + 0.055, y + 0.08}, {x + 0.018, y + 0.06}, {x, y + 0.035},
                         {x - 0.018, y + 0.06}}),
             snow);
    }

    QLinearGradient fade(c.topLeft(), c.bottomLeft());
    const QColor fadeColor = withOpacity(color(colors.fade), m_dark ? 0.12 : 0.4);
    fade.setColorAt(0, withOpacity(fadeColor, 0));
    fade.setColorAt(1, fadeColor);
    // The tint comes last and grows towards the bottom, so it softens everything painted before
    // it, the snow included.
    painter.fillRect(c, fade);
    painter.restore();
}

}  // namespace qm
