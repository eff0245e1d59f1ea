#pragma once

#include <QMarginsF>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <Qt>

class QPainter;
class QWidget;

namespace qm::ui {

// Custom-painted widgets work their geometry out left to right; these place it for a layout
// direction as Qt's own layouts do: mirrored within `box` right to left, unchanged otherwise.
double visualX(Qt::LayoutDirection direction, const QRectF& box, double x);
QRectF visualRect(Qt::LayoutDirection direction, const QRectF& box, const QRectF& logical);
QRect visualRect(Qt::LayoutDirection direction, const QRect& box, const QRect& logical);
// Leading and trailing margins: left and right swap right to left.
QMarginsF visualMargins(Qt::LayoutDirection direction, const QMarginsF& margins);

// The same within the widget's own rectangle, by its layout direction.
QRectF visualRect(const QWidget* widget, const QRectF& logical);
QRect visualRect(const QWidget* widget, const QRect& logical);

// The direction to paint in: a widget's own when the painter paints one, since a painter opened
// on a widget keeps the direction it started with rather than the widget's; else the painter's.
Qt::LayoutDirection paintDirection(const QPainter& painter);

// Keeps a child that floats over its parent (placed by hand, outside any layout) `inset` from
// the parent's leading top corner: top left, or top right when laid out right to left.
void pinToLeadingCorner(QWidget* child, QPoint inset);

}  // namespace qm::ui
