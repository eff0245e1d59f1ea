#include "app/account/back_circle_button.h"

#include "app/shell/kit/active_theme.h"
#include "app/shell/kit/haptic_feedback.h"
#include "app/shell/kit/kit_painting.h"
#include "app/shell/kit/responsive_metrics.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kShadowBlur = 8;
constexpr double kShadowDrop = 2;

double iconSize() { return scaledIconSize(15); }
double padding() { return scaledSpacing(12); }

}  // namespace

BackCircleButton::BackCircleButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_onPressed(std::move(onPressed)) {
    setObjectName(QStringLiteral("back-circle-button"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize BackCircleButton::sizeHint() const {
    // The shadow needs room around the box.
    const int side = int(std::ceil(iconSize() + 2 * padding() + kShadowBlur));
    return QSize(side, side);
}

void BackCircleButton::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = kShadowBlur / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset - kShadowDrop / 2, -inset, -inset - kShadowDrop / 2);
    const double radius = scaledSpacing(12);
    // A soft shadow: a few widening rings of faint black under the box.
    for (int ring = 1; ring <= 3; ++ring) {
        const double spread = ring * kShadowBlur / 6;
        paintBox(painter, box.translated(0, kShadowDrop).adjusted(-spread, -spread, spread, spread), radius + spread,
                 QColor(0, 0, 0, 26 / ring));
    }
    QColor fill = ui::withOpacity(colors.surface, 0.8);
    if (m_pressed) fill = ui::lerpColor(fill, colors.onSurface, 0.08);
    paintBox(painter, box, radius, fill);
    ui::paintIcon(painter, box, ui::Icon::fontAwesome(ui::IconFamily::faSolid, u"arrow-left"), colors.onSurface, iconSize());
}

void BackCircleButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = true;
    update();
}

void BackCircleButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = false;
    update();
    if (!rect().contains(event->position().toPoint())) return;
    tapHaptic();
    if (m_onPressed) {
        // The action may close the page that holds this button.
        const auto action = m_onPressed;
        action();
    }
}

}  // namespace qm
