/*
 * Draws a square icon button whose look depends on enabled, hover and pressed state. Each change
 * of icon, colour, theme or hover only asks for a repaint; paintEvent then works out the colours
 * anew, so no cached look can go stale.
 */
#include "app/connection/screens/compact_icon_button.h"

#include "app/kit/active_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QPainter>

#include <cmath>

namespace qm {

CompactIconButton::CompactIconButton(ui::Icon icon, double iconSize, double targetSize, const QString& tooltip,
                                     std::optional<QColor> color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_targetSize(targetSize), m_color(color) {
    setCursor(Qt::PointingHandCursor);
    // Works in the constructor because m_targetSize is already initialised; sizeHint rounds up, so
    // a target of 23.5 gives a 24 pixel square.
    setFixedSize(sizeHint());
    setTooltip(tooltip);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void CompactIconButton::setIcon(ui::Icon icon) {
    m_icon = icon;
    update();
}

void CompactIconButton::setColor(std::optional<QColor> color) {
    m_color = color;
    update();
}

void CompactIconButton::setTooltip(const QString& tooltip) {
    m_tooltip = tooltip;
    setAccessibleName(tooltip);
    ui::Tooltip::attach(this, tooltip);
}

QSize CompactIconButton::sizeHint() const {
    const int side = int(std::ceil(m_targetSize));
    return QSize(side, side);
}

void CompactIconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // The hover wash is read from underMouse() while painting, so entering and leaving must each
    // trigger a repaint.
    update();
}

void CompactIconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void CompactIconButton::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QColor color = m_color.value_or(colors.onSurfaceVariant);
    // Disabled wins over a colour given by the caller.
    if (!isEnabled()) color = ui::withOpacity(colors.onSurface, 0.38);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        // Pressed takes precedence over hovered: 0.12 against 0.08.
        painter.setBrush(ui::withOpacity(color, isDown() ? 0.12 : 0.08));
        painter.drawEllipse(rect());
    }
    ui::paintIcon(painter, rect(), m_icon, color, m_iconSize);
}

}  // namespace qm
