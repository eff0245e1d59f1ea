#include "app/kit/tappable.h"

#include "app/kit/glue/haptic_feedback.h"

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

bool Tappable::hitTest(const QPointF& position) const { return QRectF(rect()).contains(position); }

void Tappable::setPressed(bool pressed) {
    if (std::exchange(m_pressed, pressed) != pressed) update();
}

void Tappable::mousePressEvent(QMouseEvent* event) {
    if (!m_onTap || event->button() != Qt::LeftButton || !hitTest(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_tracking = true;
    setPressed(true);
}

void Tappable::mouseMoveEvent(QMouseEvent* event) {
    if (m_tracking) setPressed(hitTest(event->position()));
    QWidget::mouseMoveEvent(event);
}

void Tappable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_onTap) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool tracked = std::exchange(m_tracking, false);
    setPressed(false);
    event->accept();
    if (tracked && hitTest(event->position())) fire();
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
