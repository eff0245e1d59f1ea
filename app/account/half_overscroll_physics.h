#pragma once

#include <memory>
#include <optional>

class QAbstractScrollArea;

namespace qm {

// Where a scrolling list stands: its offset between the two extents.
struct ScrollPosition {
    double offset = 0;
    double minExtent = 0;
    double maxExtent = 0;
};

// Below these a fling has ended and two offsets are the same.
struct ScrollTolerance {
    double velocity = 0;  // px/s
    double distance = 0;  // px
};
ScrollTolerance toleranceFor(double devicePixelRatio);

// A fling that slows by friction and stops at the extents.
class ClampingScrollSimulation {
public:
    ClampingScrollSimulation(double start, double velocity, double minExtent, double maxExtent, ScrollTolerance tolerance);

    double offsetAt(double seconds) const;
    double velocityAt(double seconds) const;
    bool isDoneAt(double seconds) const;

    double startVelocity() const { return m_velocity; }

private:
    double unclampedAt(double seconds) const;

    double m_start;
    double m_velocity;
    double m_minExtent;
    double m_maxExtent;
    ScrollTolerance m_tolerance;
};

// The account page's scrolling: a drag that moves the list away from an extent it stands on
// counts half; everything else is the parent's, or plain clamping without one. The drag
// delta follows the finger (positive pulls the list down, towards smaller offsets).
class HalfOverscrollPhysics {
public:
    explicit HalfOverscrollPhysics(std::shared_ptr<const HalfOverscrollPhysics> parent = nullptr);

    // This physics on top of the inherited chain.
    HalfOverscrollPhysics withAncestor(std::shared_ptr<const HalfOverscrollPhysics> ancestor) const;

    double adjustDrag(const ScrollPosition& position, double delta) const;
    std::optional<ClampingScrollSimulation> flingSimulation(const ScrollPosition& position, double velocity,
                                                            ScrollTolerance tolerance) const;

    const HalfOverscrollPhysics* parent() const { return m_parent.get(); }

    // Lets `area` scroll by dragging its content with the mouse under this physics and fling
    // on release. The wheel scrolls as in every other list.
    static void install(QAbstractScrollArea* area);

private:
    std::shared_ptr<const HalfOverscrollPhysics> m_parent;
};

}  // namespace qm
