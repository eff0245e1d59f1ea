#include "platform/toolkit/ui/animated_color.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

namespace qm::ui {

AnimatedColor::AnimatedColor(QColor initial, QObject* parent)
    : QObject(parent), m_controller(new AnimationController(Millis(0), this)), m_from(initial), m_to(initial) {
    m_controller->setValue(1);
    connect(m_controller, &AnimationController::valueChanged, this, &AnimatedColor::changed);
}

void AnimatedColor::start(const QColor& target, Millis duration) {
    if (target == m_to) return;
    // A new target starts from what is on screen now, so an interrupted change never jumps.
    m_from = value();
    m_to = target;
    m_controller->setDuration(duration);
    m_controller->forward(0);
    Q_EMIT changed();
}

QColor AnimatedColor::value() const {
    return lerpColor(m_from, m_to, m_controller->value());
}

}  // namespace qm::ui
