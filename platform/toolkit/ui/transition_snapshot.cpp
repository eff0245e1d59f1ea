#include "platform/toolkit/ui/transition_snapshot.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QPainter>
#include <QTimer>

namespace qm::ui {

namespace {

// The widget an object belongs to: itself, or the nearest widget above it (an animation's).
QWidget* widgetOf(QObject* object) {
    for (; object; object = object->parent()) {
        if (object->isWidgetType()) return static_cast<QWidget*>(object);
    }
    return nullptr;
}

// A widget drawn through a graphics effect (its own or one above it in the page) may be drawn
// outside its rectangle (shifted, scaled): only the whole page is safe to draw again then.
bool drawnThroughEffect(const QWidget* widget, const QWidget* page) {
    for (; widget; widget = widget == page ? nullptr : widget->parentWidget()) {
        if (widget->graphicsEffect() && widget->graphicsEffect()->isEnabled()) return true;
    }
    return false;
}

}  // namespace

TransitionSnapshot::TransitionSnapshot(QWidget* parent, PageTransition transition, AnimationController* controller)
    : QWidget(parent), m_transition(transition), m_controller(controller) {
    setObjectName(QStringLiteral("transition-snapshot"));
    // Every pixel is painted, so the pages beneath are left out of each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(parent->rect());
    // One frame a tick: the pages that changed since the last one are grabbed again first.
    connect(controller, &AnimationController::valueChanged, this, [this] {
        refresh(m_under);
        refresh(m_moving);
        update();
    });
    show();
    raise();
}

void TransitionSnapshot::setUnder(QPixmap picture) {
    m_under.picture = std::move(picture);
    update();
}

void TransitionSnapshot::setMoving(QPixmap picture) {
    m_moving.picture = std::move(picture);
    update();
}

void TransitionSnapshot::followUnder(QWidget* page) { follow(m_under, page); }
void TransitionSnapshot::followMoving(QWidget* page) { follow(m_moving, page); }

void TransitionSnapshot::follow(Layer& layer, QWidget* page) {
    layer.page = page;
    layer.whole = true;
    // A change deep in the page (rows added to a list) lays out only the part that changed.
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, [this, &layer] { refresh(layer); });
}

void TransitionSnapshot::refresh(Layer& layer) {
    // A page in a window not shown yet waits for a tick that finds it shown: its first frame
    // starts its work, which a picture taken while hidden would spend for nothing.
    if (!layer.page || !layer.page->isVisible() || (!layer.whole && layer.changed.isEmpty())) return;
    // The page laid out first: its content may have been built a moment ago. Laying it out may
    // report more changes; the picture below includes them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* page = layer.page;
    QRegion region;
    bool whole = layer.whole || layer.picture.isNull() || layer.picture.deviceIndependentSize().toSize() != page->size();
    for (const QPointer<QWidget>& widget : std::as_const(layer.changed)) {
        // A widget gone (a list rebuilt) leaves no trace of where it was drawn.
        if (!widget || drawnThroughEffect(widget, page)) whole = true;
        if (whole) break;
        region += QRect(widget->mapTo(page, QPoint()), widget->size());
    }
    layer.whole = false;
    layer.changed.clear();
    if (whole) {
        layer.picture = page->grab();
    } else {
        {
            // What was drawn there goes: a page need not paint every pixel it covers.
            QPainter painter(&layer.picture);
            painter.setClipRegion(region);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(region.boundingRect(), Qt::transparent);
        }
        page->render(&layer.picture, region.boundingRect().topLeft(), region, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // Its animations are found anew each time: a rebuilt page has new ones. The transition's
    // own, which its page holds, moves only the picture.
    for (auto* animation : page->findChildren<AnimationController*>()) {
        if (animation == m_controller) continue;
        connect(animation, &AnimationController::valueChanged, this, &TransitionSnapshot::pageAnimated, Qt::UniqueConnection);
    }
    update();
}

void TransitionSnapshot::markStale(const QObject* changed) {
    QWidget* widget = widgetOf(const_cast<QObject*>(changed));
    for (Layer* layer : {&m_under, &m_moving}) {
        if (!widget || !layer->page || !layer->page->isAncestorOf(widget)) continue;
        if (widget == layer->page) {
            layer->whole = true;
        } else if (!layer->changed.contains(widget)) {
            layer->changed.append(widget);
        }
    }
}

void TransitionSnapshot::pageAnimated() { markStale(sender()); }

bool TransitionSnapshot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) markStale(watched);
    return false;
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
    if (!m_under.picture.isNull()) painter.drawPixmap(0, 0, m_under.picture);
    if (m_moving.picture.isNull()) return;
    painter.setOpacity(movingOpacity());
    painter.drawPixmap(movingOffset(), m_moving.picture);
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
