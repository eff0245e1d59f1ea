#pragma once

#include <functional>

namespace qm::ui {

// Maps animation progress t in [0, 1] to an eased value; 0 and 1 map to themselves
// (except overshooting curves in between).
class Curve {
public:
    Curve();  // linear
    static Curve cubic(double x1, double y1, double x2, double y2);

    static Curve linear();
    static Curve easeIn();        // cubic(0.42, 0, 1, 1)
    static Curve easeOut();       // cubic(0, 0, 0.58, 1)
    static Curve easeInOut();     // cubic(0.42, 0, 0.58, 1)
    static Curve easeOutCubic();  // cubic(0.215, 0.61, 0.355, 1)
    static Curve easeOutBack();   // cubic(0.175, 0.885, 0.32, 1.275)
    static Curve fastOutSlowIn(); // cubic(0.4, 0, 0.2, 1)
    static Curve decelerate();    // 1 - (1 - t)^2

    // This curve compressed into [begin, end] of the parent's progress: 0 before, 1 after.
    Curve interval(double begin, double end) const;
    // The same curve played backwards (for the reverse leg of a transition).
    Curve flipped() const;

    double transform(double t) const;
    double operator()(double t) const { return transform(t); }

private:
    explicit Curve(std::function<double(double)> f);
    std::function<double(double)> m_f;
};

// The y of the cubic Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2) at x = t.
double cubicBezierAt(double x1, double y1, double x2, double y2, double t);

}  // namespace qm::ui
