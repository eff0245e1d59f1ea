/*
 * Turns mouse and keyboard input on a widget into taps and long presses. The mouse handlers feed a
 * TapRule, which decides whether a press is still held inside and whether its release is a tap;
 * they repaint when the pressed look changes. Pointer and keyboard taps meet in fire(), while a
 * long press runs from a timer and cancels the rule first.
 */
#include "app/kit/tappable.h"

#include "app/kit/glue/haptic_feedback.h"
#include "platform/toolkit/ui/message_bar_host.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qm {

// Repeats are told apart from other keys so that keyPressEvent can swallow them without tapping
// again.
TapKey tapKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return TapKey::none;
    return event.isAutoRepeat() ? TapKey::repeat : TapKey::tap;
}

Tappable::Tappable(QWidget* parent) : QWidget(parent) {}

void Tappable::setOnTap(std::function<void()> onTap, TapFeedback feedback) {
    m_onTap = std::move(onTap);
    m_feedback = feedback;
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
        // Read before the cancel, which clears it; the repaint is needed just when the pressed
        // look was showing.
        const bool wasPressed = m_rule.isPressed();
        m_rule.cancel();
        if (wasPressed) update();
    }
}

void Tappable::setOnLongPress(std::function<void()> onLongPress) {
    m_onLongPress = std::move(onLongPress);
    // A surface held for its action is pressed like a control, though it takes no focus.
    ui::setPressTarget(this, bool(m_onLongPress));
    if (!m_onLongPress) m_longPress.cancel();
}

bool Tappable::hitTest(const QPointF& position) const { return QRectF(rect()).contains(position); }

void Tappable::movePointer(bool inside) {
    if (m_rule.move(inside)) update();
}

void Tappable::mousePressEvent(QMouseEvent* event) {
    if (!takesPresses() || event->button() != Qt::LeftButton || !hitTest(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const bool wasPressed = m_rule.isPressed();
    m_rule.press();
    if (!wasPressed) update();
    if (!m_onLongPress) return;
    m_longPress = Clock::instance().singleShot(kLongPress, [this] {
        // A pointer that is off the surface when the time is up triggers nothing; one that left
        // and came back still counts.
        if (!m_rule.isPressed()) return;
        // Ends the press, so the release that follows is no tap.
        m_rule.cancel();
        update();
        // As with a tap: the action may close what owns this surface.
        const auto action = m_onLongPress;
        action();
    });
}

void Tappable::mouseMoveEvent(QMouseEvent* event) {
    movePointer(hitTest(event->position()));
    QWidget::mouseMoveEvent(event);
}

void Tappable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !takesPresses()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Stopped before the release is judged, so that a short press cannot run the long-press action
    // later.
    m_longPress.cancel();
    const bool wasPressed = m_rule.isPressed();
    const bool tap = m_rule.release(hitTest(event->position()));
    if (wasPressed) update();
    event->accept();
    // A surface with just a long-press action still accepts the release but fires nothing.
    if (tap && m_onTap) fire();
}

void Tappable::keyPressEvent(QKeyEvent* event) {
    const TapKey key = m_onTap ? tapKeyOf(*event) : TapKey::none;
    if (key == TapKey::none) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (key == TapKey::tap) fire();
}

void Tappable::fire() {
    giveFeedback(m_feedback);
    // The action may close the page that owns this surface: keep a copy, touch nothing after.
    const auto action = m_onTap;
    Q_EMIT tapped();
    action();
}

}  // namespace qm
