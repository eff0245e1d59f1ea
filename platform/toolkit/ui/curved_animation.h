#pragma once

#include "platform/toolkit/ui/animation_controller.h"

#include <QPointer>

namespace qm::ui {

// A controller's value seen through a curve: what a view reads when it paints.
class CurvedAnimation {
public:
    CurvedAnimation() = default;
    explicit CurvedAnimation(AnimationController* parent, Curve curve = Curve::linear())
        : m_parent(parent), m_curve(std::move(curve)) {}

    // 0 without a controller (or once it is gone).
    double value() const { return m_parent ? m_curve.transform(m_parent->value()) : 0.0; }
    AnimationController* controller() const { return m_parent; }

private:
    QPointer<AnimationController> m_parent;
    Curve m_curve;
};

}  // namespace qm::ui
