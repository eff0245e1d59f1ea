/*
 * Swaps one child widget for another, driving both animations from a single controller. The
 * incoming child follows its value directly, while the outgoing one has a second controller fed
 * with the complement. When the first settles, the old child is deleted along with its own
 * controller.
 */
#include "platform/toolkit/ui/keyed_switcher.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/transition_effect.h"

namespace qm::ui {

KeyedSwitcher::KeyedSwitcher(Millis duration, QWidget* parent) : QWidget(parent), m_duration(duration) {}

void KeyedSwitcher::setChild(const QString& key, QWidget* child, Animate animate) {
    if (m_current && key == m_key) {
        delete child;
        return;
    }
    // A switch still running ends at once: one child leaves at a time.
    if (m_running) m_running->animateTo(1, Millis(0));
    m_key = key;
    QPointer<QWidget> old = m_current;
    m_current = child;
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
        child->show();
    }
    // The immediate path: the new child is already in place, so the old one, possibly null, can go
    // at once.
    if (animate == Animate::No || m_duration.count() <= 0) {
        delete old;
        updateGeometry();
        return;
    }
    auto* controller = new AnimationController(m_duration, this);
    m_running = controller;
    if (child) {
        fadeTransition(child, controller);
        scaleTransition(child, controller, 0, 1);
    }
    if (old) {
        // The old child plays the same transition backwards.
        auto* out = new AnimationController(m_duration, old);
        // The controller belongs to the old child, so deleting that child also ends the connection
        // below. It starts at 1, fully shown, and at v = 0.25 gets 0.75.
        out->setValue(1);
        fadeTransition(old, out);
        scaleTransition(old, out, 0, 1);
        connect(controller, &AnimationController::valueChanged, out, [out](double v) { out->setValue(1 - v); });
        old->lower();
    }
    // The QPointer copy becomes null if the old child was destroyed earlier. deleteLater() is used
    // because the controller is still emitting here.
    connect(controller, &AnimationController::settled, this, [controller, old] {
        delete old;
        controller->deleteLater();
    });
    // Starts only after the connections exist, so the outgoing child follows from the first value.
    controller->forward(0);
    updateGeometry();
}

QSize KeyedSwitcher::sizeHint() const { return m_current ? m_current->sizeHint() : QSize(0, 0); }
QSize KeyedSwitcher::minimumSizeHint() const { return m_current ? m_current->minimumSizeHint() : QSize(0, 0); }

void KeyedSwitcher::resizeEvent(QResizeEvent*) {
    // Includes a child that is still leaving, so both keep filling the switcher during a resize.
    for (auto* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setGeometry(rect());
}

}  // namespace qm::ui
