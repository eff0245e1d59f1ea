/*
 * Paints a round badge in one of three looks, reading the colours from the active theme at each
 * paint, so a theme change needs no more than a repaint. The scaled diameter and icon size are
 * worked out once in the constructor and stay fixed.
 */
#include "app/account/icon_circle.h"

#include "app/shell/kit/active_theme.h"
#include "app/shell/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qm {

IconCircle::IconCircle(ui::Icon icon, Look look, double diameter, double iconSize, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_look(look), m_iconSize(scaledIconSize(iconSize)) {
    // Rounded up, so a fractional scaled diameter never makes the badge smaller than asked for.
    const int side = int(std::ceil(scaledSpacing(diameter)));
    setFixedSize(side, side);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconCircle::setIcon(ui::Icon icon) {
    m_icon = icon;
    update();
}

void IconCircle::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The danger border is 2 wide and centred on the outline; the inset of 1 keeps its outer half
    // inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_look == Look::gradient) {
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, s.primary);
        gradient.setColorAt(1, s.secondary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(circle);
        ui::paintIcon(painter, circle, m_icon, Qt::white, m_iconSize);
        return;
    }
    if (m_look == Look::tinted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withOpacity(s.primary, 0.1));
        // Without a border there is nothing to make room for, so this look fills the whole widget.
        painter.drawEllipse(QRectF(rect()));
        ui::paintIcon(painter, QRectF(rect()), m_icon, s.primary, m_iconSize);
        return;
    }
    painter.setPen(QPen(ui::withOpacity(s.error, 0.3), 2));
    painter.setBrush(ui::withOpacity(s.error, 0.1));
    painter.drawEllipse(circle);
    ui::paintIcon(painter, circle, m_icon, s.error, m_iconSize);
}

}  // namespace qm
