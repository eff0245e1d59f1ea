#pragma once

#include <QRectF>

class QPainter;

namespace qm {

// The sign-in card's pulsing ring: 16 short arcs around the centre in the brand's colours,
// turning and brightening with the pulse value (0..1).
class ProfileRingPainter {
public:
    static constexpr int kArcs = 16;

    void paint(QPainter& painter, const QRectF& box, double pulse) const;

    // Arc j's start angle (radians) and opacity at the pulse value.
    static double startAngle(int arc, double pulse);
    static double opacity(int arc, double pulse);
};

}  // namespace qm
