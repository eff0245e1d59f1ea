/*
 * Draws a ring of short arcs whose angle and opacity follow from the arc number and the pulse
 * alone, so no state is kept between frames.
 */
#include "app/account/profile_ring_painter.h"

#include "app/kit/palettes.h"

#include <QColor>
#include <QPainter>

#include <array>
#include <cmath>

namespace qm {
namespace {

// 16 steps of 0.39 make 6.24 radians, nearly a full turn of 6.28; a sweep of 0.15 leaves 0.24 of
// each step open before the round caps.
constexpr double kStep = 0.39;
constexpr double kSweep = 0.15;
constexpr double kStroke = 2.5;
constexpr double kPi = 3.14159;

constexpr double toDegrees(double radians) { return radians * 180.0 / 3.14159265358979; }

}  // namespace

double ProfileRingPainter::startAngle(int arc, double pulse) { return arc * kStep + pulse * 2 * kPi; }

// For a pulse of 0 to 1 the result runs from 0.7 to just below 1: arc 8 at pulse 0.75 gives 1.25,
// wrapped to 0.25, so 0.775.
double ProfileRingPainter::opacity(int arc, double pulse) {
    return std::fmod(double(arc) / kArcs + pulse, 1.0) * 0.3 + 0.7;
}

void ProfileRingPainter::paint(QPainter& painter, const QRectF& box, double pulse) const {
    // Only the width counts, so the ring stays a circle in an oblong box; width 100 gives a
    // diameter of 92.
    const double side = box.width() - 8;
    const QRectF ring(box.center() - QPointF(side, side) / 2, QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int arc = 0; arc < kArcs; ++arc) {
        QColor color = palette::color(palette::kProfileRing[std::size_t(arc) % palette::kProfileRing.size()]);
        color.setAlphaF(opacity(arc, pulse));
        QPen pen(color, kStroke);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt turns counter-clockwise from three o'clock in 1/16 degrees; the ring turns clockwise.
        painter.drawArc(ring, int(-toDegrees(startAngle(arc, pulse)) * 16), int(-toDegrees(kSweep) * 16));
    }
    painter.restore();
}

}  // namespace qm
