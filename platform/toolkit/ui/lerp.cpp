/*
 * Blends and fades QColor values in floating point.
 */
#include "platform/toolkit/ui/lerp.h"

#include <algorithm>

namespace qm::ui {

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    // Extrapolating could give an alpha outside 0..1, which fromRgbF rejects.
    t = std::clamp(t, 0.0, 1.0);
    const QColor x = a.toRgb(), y = b.toRgb();
    return QColor::fromRgbF(float(lerp(x.redF(), y.redF(), t)), float(lerp(x.greenF(), y.greenF(), t)),
                            float(lerp(x.blueF(), y.blueF(), t)), float(lerp(x.alphaF(), y.alphaF(), t)));
}

QColor withOpacity(const QColor& color, double opacity) {
    QColor c = color;
    // An alpha of 0.8 at opacity 0.5 becomes 0.4.
    c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

}  // namespace qm::ui
