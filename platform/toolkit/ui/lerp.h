#pragma once

#include <QColor>
#include <QPointF>

namespace qm::ui {

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * t; }
// Channel by channel in sRGB, alpha included: what a colour tween shows.
QColor lerpColor(const QColor& a, const QColor& b, double t);
// `color` with its alpha multiplied by `opacity` (0..1).
QColor withOpacity(const QColor& color, double opacity);

}  // namespace qm::ui
