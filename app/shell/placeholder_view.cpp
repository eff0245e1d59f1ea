/*
 * Fills the widget with the palette's window colour and centres the application's display name on
 * it, reading both afresh at every paint.
 */
#include "app/shell/placeholder_view.h"

#include <QGuiApplication>
#include <QPainter>

namespace qm {

PlaceholderView::PlaceholderView(QWidget* parent) : QWidget(parent) {}

void PlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().windowText().color());
    painter.drawText(rect(), Qt::AlignCenter, QGuiApplication::applicationDisplayName());
}

}  // namespace qm
