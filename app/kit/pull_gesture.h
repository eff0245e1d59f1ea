#pragma once

#include <optional>

namespace qm {

// What releasing a pull asks of its wrapper.
enum class PullRelease { nothing, refresh, returnToRest };

// The finger-following rules of a pull-to-refresh wrapper: which pointer it tracks,
// when the pull starts, how far the indicator follows and what a release means.
// Pure state, no event loop; the wrapper animates and draws.
class PullGesture {
public:
    static constexpr double kDeadZone = 10;      // travel below the start that does not count
    static constexpr double kResistance = 0.5;   // indicator moves half the finger's travel
    static constexpr double kMaxDistance = 160;
    static constexpr double kTriggerDistance = 120;
    static constexpr double kRefreshingDistance = 100;  // where the indicator rests while reloading

    double pullDistance() const { return m_pullDistance; }
    void setPullDistance(double distance) { m_pullDistance = distance; }
    bool isRefreshing() const { return m_isRefreshing; }
    void setRefreshing(bool refreshing) { m_isRefreshing = refreshing; }
    bool isAtTop() const { return m_isAtTop; }
    bool isPulling() const { return m_isPulling; }
    std::optional<int> activePointer() const { return m_activePointer; }

    // 0 at rest, 1 from the trigger distance on.
    double progress() const;

    void onScroll(double scrollOffset);
    void onPointerDown(int pointer, double y);
    // True when the pull distance changed.
    bool onPointerMove(int pointer, double y);
    PullRelease onPointerUp(int pointer);
    // True when the indicator should return to rest.
    bool onPointerCancel(int pointer);

private:
    double m_pullDistance = 0;
    double m_dragStartY = 0;
    bool m_isRefreshing = false;
    bool m_isAtTop = true;
    bool m_isPulling = false;
    std::optional<int> m_activePointer;
};

}  // namespace qm
