/*
 * Draws a round badge of fixed size with a centred icon, its colours read from the active theme at
 * paint time. The constructor fixes the scaled size and ties the theme's change signal to a
 * repaint, while a new icon also just schedules one.
 */
#include "app/kit/icon_circle.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qm {

namespace {

constexpr double kDiameter = 80;
constexpr double kIconSize = 40;

}  // namespace

IconCircle::IconCircle(ui::Icon icon, Look look, QWidget* parent) : QWidget(parent), m_icon(icon), m_look(look) {
    // Rounded up, so a fractional scaled diameter still fits. It is worked out here once; a theme
    // change repaints but does not resize.
    const int side = int(std::ceil(scaledSpacing(kDiameter)));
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
    // Inset by a pixel, so the ring of the danger look stays inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    // White stands for the gradient look; the danger branch replaces it with the error colour.
    QColor iconColor = Qt::white;
    if (m_look == Look::gradient) {
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, s.primary);
        gradient.setColorAt(1, s.secondary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
    } else {
        painter.setPen(QPen(ui::withOpacity(s.error, 0.3), 2));
        painter.setBrush(ui::withOpacity(s.error, 0.1));
        iconColor = s.error;
    }
    painter.drawEllipse(circle);
    ui::paintIcon(painter, circle, m_icon, iconColor, scaledIconSize(kIconSize));
}

}  // namespace qm
