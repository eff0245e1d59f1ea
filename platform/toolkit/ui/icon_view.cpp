/*
 * Holds an icon, a size and a colour and paints them through paintIcon(). The setters swap in the
 * new value and act only if it differs from the old; a new size also needs updateGeometry(),
 * because sizeHint() derives from it.
 */
#include "platform/toolkit/ui/icon_view.h"

#include <QPainter>

#include <cmath>

namespace qm::ui {

IconView::IconView(Icon icon, double size, QColor color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(std::move(color)) {
    // Clicks pass through to the widget beneath, so an icon placed on a button doesn't block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(Icon icon) {
    if (std::exchange(m_icon, icon) != icon) update();
}

void IconView::setColor(const QColor& color) {
    if (std::exchange(m_color, color) != color) update();
}

void IconView::setIconSize(double size) {
    if (std::exchange(m_size, size) == size) return;
    updateGeometry();
    update();
}

QSize IconView::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintIcon(p, rect(), m_icon, m_color, m_size);
}

}  // namespace qm::ui
