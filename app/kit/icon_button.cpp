#include "app/kit/icon_button.h"

#include "app/kit/active_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QPainter>

#include <cmath>

namespace qm {

IconButton::IconButton(const QString& viewKey, ui::Icon icon, double iconSize, std::function<void()> onPressed,
                       ColorRole color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_color(color) {
    setObjectName(viewKey);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(onPressed)] {
        // Copied: the action may close the page that holds this button.
        if (const auto run = action) run();
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconButton::setTooltip(const QString& text) {
    setAccessibleName(text);
    ui::Tooltip::attach(this, text);
}

QSize IconButton::sizeHint() const {
    const int side = int(std::ceil(m_iconSize));
    return QSize(side, side);
}

QColor IconButton::iconColor() const { return m_color(ActiveTheme::instance().colors()); }

void IconButton::paintEvent(QPaintEvent*) {
    const QColor color = iconColor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withOpacity(color, isDown() ? 0.12 : 0.08));
        painter.drawEllipse(QRectF(rect()));
    }
    ui::paintIcon(painter, QRectF(rect()), m_icon, color, m_iconSize);
}

void IconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void IconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

}  // namespace qm
