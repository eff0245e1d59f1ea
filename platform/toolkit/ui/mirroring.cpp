/*
 * Turns left-to-right geometry into what a layout direction shows, by reflecting it about the
 * middle of a box; vertical positions stay as they are. The widget overloads pass the widget's own
 * rectangle and direction to the general ones. LeadingCornerPin uses the same reflection to hold a
 * floating child in place, through an event filter on the parent.
 */
#include "platform/toolkit/ui/mirroring.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace qm::ui {

double visualX(Qt::LayoutDirection direction, const QRectF& box, double x) {
    return direction == Qt::RightToLeft ? box.left() + box.right() - x : x;
}

QRectF visualRect(Qt::LayoutDirection direction, const QRectF& box, const QRectF& logical) {
    if (direction != Qt::RightToLeft) return logical;
    // The logical right edge becomes the visual left one: in a box from 0 to 100, a span from 10
    // to 30 lands on 70 to 90.
    return QRectF(visualX(direction, box, logical.right()), logical.top(), logical.width(), logical.height());
}

QRect visualRect(Qt::LayoutDirection direction, const QRect& box, const QRect& logical) {
    if (direction != Qt::RightToLeft) return logical;
    // Whole pixels: the box's far edge is left + width, not QRect::right().
    return QRect(2 * box.left() + box.width() - logical.left() - logical.width(), logical.top(), logical.width(),
                 logical.height());
}

QMarginsF visualMargins(Qt::LayoutDirection direction, const QMarginsF& margins) {
    if (direction != Qt::RightToLeft) return margins;
    return QMarginsF(margins.right(), margins.top(), margins.left(), margins.bottom());
}

QRectF visualRect(const QWidget* widget, const QRectF& logical) {
    return visualRect(widget->layoutDirection(), QRectF(widget->rect()), logical);
}

QRect visualRect(const QWidget* widget, const QRect& logical) {
    return visualRect(widget->layoutDirection(), widget->rect(), logical);
}

Qt::LayoutDirection paintDirection(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    // The device type has to be checked first, as the cast is valid only for a widget.
    if (device && device->devType() == QInternal::Widget) return static_cast<const QWidget*>(device)->layoutDirection();
    return painter.layoutDirection();
}

namespace {

// Places the child again whenever its parent changes size or direction.
class LeadingCornerPin : public QObject {
public:
    // Being a QObject child of the pinned widget, the pin is deleted with it.
    LeadingCornerPin(QWidget* child, QPoint inset) : QObject(child), m_child(child), m_inset(inset) {
        child->parentWidget()->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange) place();
        // False lets the parent handle the event as well.
        return false;
    }

private:
    void place() {
        const QWidget* parent = m_child->parentWidget();
        const QRect logical(m_inset, m_child->size());
        m_child->move(visualRect(parent->layoutDirection(), parent->rect(), logical).topLeft());
    }

    QWidget* m_child;
    QPoint m_inset;
};

}  // namespace

// Call this once the child has its parent and size: without a parent nothing is pinned, and a
// later resize of the child alone does not place it again.
void pinToLeadingCorner(QWidget* child, QPoint inset) {
    if (child->parentWidget()) new LeadingCornerPin(child, inset);
}

}  // namespace qm::ui
