/*
 * Paints an icon on a tinted box and runs an action when clicked. Pointer and press state only
 * choose the strength of the tint, while colours are read from the active theme at each paint, so
 * a theme switch needs just a repaint.
 */
#include "app/commerce/icon_action_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QPainter>

namespace qm {

namespace {
constexpr double kBox = 40;
constexpr double kGlyph = 18;
}  // namespace

IconActionButton::IconActionButton(ui::Icon icon, std::function<void()> onPressed, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key only; a click leaves it where it was.
    setFocusPolicy(Qt::TabFocus);
    if (!tooltip.isEmpty()) ui::Tooltip::attach(this, tooltip);
    // The connection owns the action. An empty one is allowed and still gives the haptic tap.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(onPressed)] {
        tapHaptic();
        if (action) action();
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize IconActionButton::sizeHint() const {
    // Rounded up, so the button is never smaller than the scaled size: 42.5 becomes 43.
    const int side = int(std::ceil(scaledSpacing(kBox)));
    return {side, side};
}

void IconActionButton::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Pressed wins over hovered. The flag changes in the enter and leave handlers, which must call
    // update() for the new tint to appear.
    const double tint = isDown() ? 0.16 : (m_hovered ? 0.10 : 0.06);
    paintBox(p, box, box.height() / 4, ui::withOpacity(colors.primary, tint));
    ui::paintIcon(p, box, m_icon, colors.onSurface, scaledIconSize(kGlyph));
}

void IconActionButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconActionButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace qm
