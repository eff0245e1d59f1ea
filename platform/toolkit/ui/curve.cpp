/*
 * Builds easing functions as values that wrap a std::function, with named presets made from cubic
 * control points or a formula. Callers go through transform(), which clamps the input but not the
 * result, so an overshooting curve may return more than 1. Derived curves copy the wrapped
 * function and do not depend on the curve they came from.
 */
#include "platform/toolkit/ui/curve.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {
double bezier(double a, double b, double m) {
    // One coordinate of the curve at parameter m, end points fixed at 0 and 1.
    return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}
}  // namespace

double cubicBezierAt(double x1, double y1, double x2, double y2, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // x(m) is monotonic for control x in [0, 1]: bisect for the parameter whose x is t.
    double lo = 0, hi = 1;
    // Forty halvings shrink the bracket below 1e-12; setting lo and hi to mid on an early hit
    // makes the final average return mid itself.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        const double x = bezier(x1, x2, mid);
        if (std::abs(x - t) < 1e-7) { lo = hi = mid; break; }
        (x < t ? lo : hi) = mid;
    }
    return bezier(y1, y2, (lo + hi) / 2);
}

Curve::Curve() : m_f([](double t) { return t; }) {}
Curve::Curve(std::function<double(double)> f) : m_f(std::move(f)) {}

Curve Curve::cubic(double x1, double y1, double x2, double y2) {
    return Curve([=](double t) { return cubicBezierAt(x1, y1, x2, y2, t); });
}

Curve Curve::linear() { return Curve(); }
Curve Curve::easeIn() { return cubic(0.42, 0, 1, 1); }
Curve Curve::easeOut() { return cubic(0, 0, 0.58, 1); }
Curve Curve::easeInOut() { return cubic(0.42, 0, 0.58, 1); }
Curve Curve::easeOutCubic() { return cubic(0.215, 0.61, 0.355, 1); }
Curve Curve::easeOutBack() { return cubic(0.175, 0.885, 0.32, 1.275); }
Curve Curve::fastOutSlowIn() { return cubic(0.4, 0, 0.2, 1); }
Curve Curve::decelerate() {
    return Curve([](double t) { return 1 - (1 - t) * (1 - t); });
}

// With begin 0.5 and end 1, t = 0.75 evaluates f(0.5). If begin equals end, one of the two tests
// catches t first, so the division by zero is not reached.
Curve Curve::interval(double begin, double end) const {
    return Curve([f = m_f, begin, end](double t) {
        if (t <= begin) return 0.0;
        if (t >= end) return 1.0;
        return f((t - begin) / (end - begin));
    });
}

// Mirrors the curve in both axes: decelerate() gives 0.75 at 0.5, its flipped form 0.25.
Curve Curve::flipped() const {
    return Curve([f = m_f](double t) { return 1 - f(1 - t); });
}

double Curve::transform(double t) const {
    return m_f(std::clamp(t, 0.0, 1.0));
}

}  // namespace qm::ui
