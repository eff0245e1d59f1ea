#pragma once

#include <QRectF>

class QPainter;

namespace qm {

// What an indicator draws from: read at paint time, never stored by the view.
struct PullIndicatorState {
    double pullDistance = 0;
    double progress = 0;   // 0 at rest, 1 from the trigger distance on
    bool isRefreshing = false;
    double spin = 0;       // 0..1 of the current turn while refreshing
};

// Draws the indicator of a pull-to-refresh wrapper into the area the pull has opened.
class PullIndicatorView {
public:
    virtual ~PullIndicatorView() = default;
    virtual void paint(QPainter& painter, const QRectF& area, const PullIndicatorState& state) const = 0;
};

}  // namespace qm
