#include "app/kit/tappable.h"

#include "app/kit/glue/haptic_feedback.h"
#include "platform/toolkit/ui/message_bar_host.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qm {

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
        m_tracking = false;
        setPressed(false);
    }
}

void Tappable::setOnLongPress(std::function<void()> onLongPress) {
    m_onLongPress = std::move(onLongPress);
    // A surface held for its action is pressed like a control, though it takes no focus.
    ui::setPressTarget(this, bool(m_onLongPress));
    if (!m_onLongPress) m_longPress.cancel();
}

bool Tappable::hitTest(const QPointF& position) const { return QRectF(rect()).contains(position); }

void Tappable::setPressed(bool pressed) {
    if (std::exchange(m_pressed, pressed) != pressed) update();
}

void Tappable::mousePressEvent(QMouseEvent* event) {
    if (!takesPresses() || event->button() != Qt::LeftButton || !hitTest(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_tracking = true;
    setPressed(true);
    if (!m_onLongPress) return;
    m_longPress = Clock::instance().singleShot(kLongPress, [this] {
        if (!m_pressed) return;
        m_tracking = false;
        setPressed(false);
        // As with a tap: the action may close what owns this surface.
        const auto action = m_onLongPress;
        action();
    });
}

void Tappable::mouseMoveEvent(QMouseEvent* event) {
    if (m_tracking) setPressed(hitTest(event->position()));
    QWidget::mouseMoveEvent(event);
}

void Tappable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !takesPresses()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_longPress.cancel();
    const bool tracked = std::exchange(m_tracking, false);
    setPressed(false);
    event->accept();
    if (tracked && m_onTap && hitTest(event->position())) fire();
}

void Tappable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_onTap && !event->isAutoRepeat() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        fire();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tappable::fire() {
    giveFeedback(m_feedback);
    // The action may close the page that owns this surface: keep a copy, touch nothing after.
    const auto action = m_onTap;
    Q_EMIT tapped();
    action();
}

}  // namespace qm
