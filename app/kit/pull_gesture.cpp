/*
 * Tracks one pointer from press to release and turns its travel into a pull distance. A press only
 * records the start; moves begin the pull once the page is at its top, and the release compares
 * the distance with the trigger. The distance itself is left as it is on release, for the wrapper
 * to animate.
 */
#include "app/kit/pull_gesture.h"

#include <algorithm>

namespace qm {

double PullGesture::progress() const { return std::clamp(m_pullDistance / kTriggerDistance, 0.0, 1.0); }

void PullGesture::onScroll(double scrollOffset) { m_isAtTop = scrollOffset <= 0; }

void PullGesture::onPointerDown(int pointer, double y) {
    // A second finger, or any touch during a reload, is not tracked.
    if (m_isRefreshing || m_activePointer) return;
    m_activePointer = pointer;
    m_dragStartY = y;
    m_isPulling = false;
}

bool PullGesture::onPointerMove(int pointer, double y) {
    if (m_activePointer != pointer || m_isRefreshing) return false;
    if (!m_isPulling && m_isAtTop && y - m_dragStartY > kDeadZone) {
        m_isPulling = true;
        // Measuring restarts here so the indicator does not jump by the dead zone. Pressed at 100,
        // the pull begins at 111; at 211 the travel is 100 and the distance 50.
        m_dragStartY = y;
    }
    if (!m_isPulling) return false;
    const double travel = y - m_dragStartY;
    // Moving back above the start keeps the last distance until release.
    if (travel <= 0) return false;
    const double distance = std::clamp(travel * kResistance, 0.0, kMaxDistance);
    if (distance == m_pullDistance) return false;
    m_pullDistance = distance;
    return true;
}

PullRelease PullGesture::onPointerUp(int pointer) {
    if (m_activePointer != pointer) return PullRelease::nothing;
    m_activePointer.reset();
    if (!m_isPulling) return PullRelease::nothing;
    m_isPulling = false;
    if (m_pullDistance >= kTriggerDistance) return PullRelease::refresh;
    if (m_pullDistance > 0) return PullRelease::returnToRest;
    return PullRelease::nothing;
}

// A cancelled touch never asks for a refresh, however far it was pulled.
bool PullGesture::onPointerCancel(int pointer) {
    if (m_activePointer != pointer) return false;
    m_activePointer.reset();
    m_isPulling = false;
    return m_pullDistance > 0 && !m_isRefreshing;
}

}  // namespace qm
