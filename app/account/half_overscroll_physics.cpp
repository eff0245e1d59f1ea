/*
 * Scrolls an area by mouse drag and lets it run on after release. An event filter on the viewport
 * turns each move into a drag delta, passes it through adjustDrag and writes the result to the
 * vertical scroll bar, noting the speed on the way. On release that speed goes to flingSimulation,
 * and a ticker then sets the bar from the simulation until it is done or a new press stops it.
 * Offsets grow downwards while drag deltas follow the pointer, so the two have opposite signs.
 */
#include "app/account/half_overscroll_physics.h"

#include "common/clock.h"
#include "platform/toolkit/ui/animation_ticker.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

// The friction of a fling: the share of its speed left after one second.
constexpr double kFrictionDrag = 0.135;
// Moves older than this say nothing about the speed at release.
constexpr Millis kVelocityWindow{100};

// Drags the area's content with the mouse under the physics and runs the fling on release.
class DragScroller : public QObject {
public:
    // The area owns the scroller. The filter sits on the viewport because that is the widget which
    // receives the mouse events of a scroll area.
    explicit DragScroller(QAbstractScrollArea* area) : QObject(area), m_area(area) {
        area->viewport()->installEventFilter(this);
    }
    // The ticker's callback holds this, so it must be removed before the object goes.
    ~DragScroller() override { stopFling(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            // A press catches a running fling, which also means that no ticker is left when the
            // release starts the next one.
            stopFling();
            m_dragging = true;
            m_lastY = mouse->position().y();
            m_lastAt = Clock::instance().monotonic();
            m_velocity = 0;
            return false;
        }
        case QEvent::MouseMove: {
            if (!m_dragging) return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const double y = mouse->position().y();
            const Millis now = Clock::instance().monotonic();
            // Dragging up by 10 from offset 0 gives a delta of -10, halved to -5, and the offset
            // becomes 5. The next move starts off the extent and counts in full.
            const double applied = m_physics.adjustDrag(position(), y - m_lastY);
            const double before = position().offset;
            setOffset(before - applied);
            const double elapsed = std::chrono::duration<double>(now - m_lastAt).count();
            // Measured from what the bar really did, so pushing against an extent gives 0. Moving
            // from 40 to 50 within 20 ms gives 500 px/s. Two moves at the same clock reading keep
            // the earlier speed instead of dividing by zero.
            if (elapsed > 0) m_velocity = (position().offset - before) / elapsed;
            m_lastY = y;
            m_lastAt = now;
            return false;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_dragging) return false;
            m_dragging = false;
            // Holding still for more than 100 ms before letting go ends the drag without a fling.
            if (Clock::instance().monotonic() - m_lastAt > kVelocityWindow) m_velocity = 0;
            startFling(m_velocity);
            return false;
        }
        default: return false;
        }
    }

private:
    QScrollBar* bar() const { return m_area->verticalScrollBar(); }
    ScrollPosition position() const { return {double(bar()->value()), double(bar()->minimum()), double(bar()->maximum())}; }
    void setOffset(double offset) {
        // The scroll bar holds whole numbers, so the offset is rounded only after clamping.
        bar()->setValue(static_cast<int>(std::lround(std::clamp(offset, position().minExtent, position().maxExtent))));
    }

    void startFling(double velocity) {
        const auto simulation =
            m_physics.flingSimulation(position(), velocity, toleranceFor(m_area->devicePixelRatioF()));
        if (!simulation) return;
        const Millis started = Clock::instance().monotonic();
        // The simulation is copied into the callback and keeps the extents of the moment of
        // release. The elapsed time is right only if the ticker's now comes from the same clock as
        // started.
        m_ticker = ui::AnimationTicker::instance().add([this, simulation = *simulation, started](Millis now) {
            const double seconds = std::chrono::duration<double>(now - started).count();
            setOffset(simulation.offsetAt(seconds));
            // Stays the last step, because it removes the callback that is running.
            if (simulation.isDoneAt(seconds)) stopFling();
        });
    }

    void stopFling() {
        // 0 stands for no ticker; the exchange clears the id, so a second call does nothing.
        if (m_ticker) ui::AnimationTicker::instance().remove(std::exchange(m_ticker, 0));
    }

    QAbstractScrollArea* m_area;
    HalfOverscrollPhysics m_physics;
    bool m_dragging = false;
    double m_lastY = 0;
    Millis m_lastAt{0};
    double m_velocity = 0;
    int m_ticker = 0;
};

}  // namespace

// A ratio of 1 gives 20 px/s and 1 px, a ratio of 2 gives 10 px/s and 0.5 px. Zero or negative
// ratios count as 1.
ScrollTolerance toleranceFor(double devicePixelRatio) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    return {1.0 / (0.050 * ratio), 1.0 / ratio};
}

ClampingScrollSimulation::ClampingScrollSimulation(double start, double velocity, double minExtent, double maxExtent,
                                                   ScrollTolerance tolerance)
    : m_start(start), m_velocity(velocity), m_minExtent(minExtent), m_maxExtent(maxExtent), m_tolerance(tolerance) {}

double ClampingScrollSimulation::unclampedAt(double seconds) const {
    // The integral of the decaying speed. Starting at 1000 px/s it has covered about 432 px after
    // one second, when the speed is 135 px/s, and would come to rest after about 499 px.
    return m_start + m_velocity * (std::pow(kFrictionDrag, seconds) - 1) / std::log(kFrictionDrag);
}

double ClampingScrollSimulation::offsetAt(double seconds) const {
    return std::clamp(unclampedAt(seconds), m_minExtent, m_maxExtent);
}

double ClampingScrollSimulation::velocityAt(double seconds) const { return m_velocity * std::pow(kFrictionDrag, seconds); }

bool ClampingScrollSimulation::isDoneAt(double seconds) const {
    const double offset = unclampedAt(seconds);
    // Tests the unclamped offset, so the fling ends on reaching an extent however fast it still
    // is. Away from the extents, 1000 px/s falls below a tolerance of 20 px/s after about 1.95 s.
    return std::abs(velocityAt(seconds)) < m_tolerance.velocity || offset <= m_minExtent || offset >= m_maxExtent;
}

HalfOverscrollPhysics::HalfOverscrollPhysics(std::shared_ptr<const HalfOverscrollPhysics> parent)
    : m_parent(std::move(parent)) {}

HalfOverscrollPhysics HalfOverscrollPhysics::withAncestor(std::shared_ptr<const HalfOverscrollPhysics> ancestor) const {
    if (!m_parent) return HalfOverscrollPhysics(std::move(ancestor));
    // Rebuilds the chain down to its last link and hangs the ancestor there, leaving this object
    // unchanged: A over B, given C, becomes A over B over C.
    return HalfOverscrollPhysics(std::make_shared<const HalfOverscrollPhysics>(m_parent->withAncestor(std::move(ancestor))));
}

double HalfOverscrollPhysics::adjustDrag(const ScrollPosition& position, double delta) const {
    // Only a delta leading away from the extent is halved; one pressing against it passes in full
    // and is left to the caller's clamping.
    if (delta < 0 && position.offset <= position.minExtent) return delta * 0.5;
    if (delta > 0 && position.offset >= position.maxExtent) return delta * 0.5;
    return delta;
}

std::optional<ClampingScrollSimulation> HalfOverscrollPhysics::flingSimulation(const ScrollPosition& position,
                                                                               double velocity,
                                                                               ScrollTolerance tolerance) const {
    // Each link defers to its parent, so the checks below run only in the last one. There, a fling
    // that is too slow or points out of the range yields none.
    if (m_parent) return m_parent->flingSimulation(position, velocity, tolerance);
    if (std::abs(velocity) < tolerance.velocity) return std::nullopt;
    if (velocity < 0 && position.offset <= position.minExtent) return std::nullopt;
    if (velocity > 0 && position.offset >= position.maxExtent) return std::nullopt;
    return ClampingScrollSimulation(position.offset, velocity, position.minExtent, position.maxExtent, tolerance);
}

// Call it once per area: every call adds another filter, and each would apply the drag.
void HalfOverscrollPhysics::install(QAbstractScrollArea* area) { new DragScroller(area); }

}  // namespace qm
