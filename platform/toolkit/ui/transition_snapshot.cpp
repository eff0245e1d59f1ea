#include "platform/toolkit/ui/transition_snapshot.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

namespace qm::ui {

namespace {

// The page as it looks now, laid out first: its content may have been built a moment ago.
QPixmap pictureOf(QWidget* page) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return page->grab();
}

}  // namespace

TransitionSnapshot::TransitionSnapshot(QWidget* parent, PageTransition transition, AnimationController* controller)
    : QWidget(parent), m_transition(transition), m_controller(controller) {
    setObjectName(QStringLiteral("transition-snapshot"));
    // Every pixel is painted, so the pages beneath are left out of each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(parent->rect());
    connect(controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    show();
    raise();
}

void TransitionSnapshot::setUnder(QPixmap picture) {
    m_under = std::move(picture);
    update();
}

void TransitionSnapshot::setMoving(QPixmap picture) {
    m_moving = std::move(picture);
    update();
}

void TransitionSnapshot::grabUnderLater(QWidget* page) { grabLater(page, &TransitionSnapshot::m_under); }
void TransitionSnapshot::grabMovingLater(QWidget* page) { grabLater(page, &TransitionSnapshot::m_moving); }

void TransitionSnapshot::grabLater(QWidget* page, QPixmap TransitionSnapshot::*layer) {
    // A page in a window not shown yet is grabbed at the first tick that finds it shown: its
    // first frame starts its work, which a picture taken while hidden would spend for nothing.
    const auto grabShown = [this, page = QPointer(page), layer] {
        if (!page || !(this->*layer).isNull() || !page->isVisible()) return;
        this->*layer = pictureOf(page);
        update();
    };
    QTimer::singleShot(0, this, grabShown);
    if (m_controller) connect(m_controller, &AnimationController::valueChanged, this, grabShown);
}

QPoint TransitionSnapshot::movingOffset() const {
    if (m_transition.kind != PageTransition::Kind::slide || !m_controller) return {};
    // In from the trailing edge: from the left when laid out right to left.
    const int offset = int((1 - m_transition.curve.transform(m_controller->value())) * width());
    return visualRect(this, QRect(QPoint(offset, 0), size())).topLeft();
}

double TransitionSnapshot::movingOpacity() const {
    if (m_transition.kind != PageTransition::Kind::fade || !m_controller) return 1;
    return std::clamp(m_transition.curve.transform(m_controller->value()), 0.0, 1.0);
}

void TransitionSnapshot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_under.isNull()) painter.drawPixmap(0, 0, m_under);
    if (m_moving.isNull()) return;
    painter.setOpacity(movingOpacity());
    painter.drawPixmap(movingOffset(), m_moving);
}

bool TransitionSnapshot::event(QEvent* event) {
    switch (event->type()) {
    // Presses during a transition land on nothing: the pages are not where they are drawn.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

}  // namespace qm::ui
