#pragma once

#include <QMarginsF>
#include <QRect>
#include <QRectF>
#include <Qt>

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

}  // namespace qm::ui
