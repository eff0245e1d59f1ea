#include "platform/toolkit/ui/mirroring.h"

#include <QWidget>

namespace qm::ui {

double visualX(Qt::LayoutDirection direction, const QRectF& box, double x) {
    return direction == Qt::RightToLeft ? box.left() + box.right() - x : x;
}

QRectF visualRect(Qt::LayoutDirection direction, const QRectF& box, const QRectF& logical) {
    if (direction != Qt::RightToLeft) return logical;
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

}  // namespace qm::ui
