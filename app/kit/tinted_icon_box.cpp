/*
 * Draws an icon over a rounded box filled with the theme's primary colour at 10% opacity. The
 * widget's paint event and the views that draw the box themselves share one static routine. It
 * reads the theme's colours on each call, so a theme change needs a repaint and no stored colour
 * to refresh.
 */
#include "app/kit/tinted_icon_box.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

#include <cmath>

namespace qm {

TintedIconBox::TintedIconBox(ui::Icon icon, Shape shape, std::optional<QColor> iconColor, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_shape(shape), m_iconColor(iconColor) {
    // Rounds up so that a fractional side is not cut: 40.5 gives a 41 pixel square, and paintEvent
    // then fills all 41.
    const int side = int(std::ceil(shape.side));
    setFixedSize(side, side);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void TintedIconBox::paint(QPainter& painter, const QRectF& box, double radius, const ui::Icon& icon, double iconSize,
                          std::optional<QColor> iconColor) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, box, radius, ui::withOpacity(colors.primary, 0.1));
    ui::paintIcon(painter, box, icon, iconColor.value_or(colors.primary), iconSize);
    painter.restore();
}

void TintedIconBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_shape.radius, m_icon, m_shape.iconSize, m_iconColor);
}

}  // namespace qm
