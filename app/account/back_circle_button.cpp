/*
 * Draws a round-cornered back button with its own soft shadow, on top of the click handling and
 * icon of IconButton. The constructor wraps the caller's action so that the haptic comes first,
 * and fixes the size that painting then divides between box and shadow.
 */
#include "app/account/back_circle_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/palettes.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kShadowBlur = 8;
constexpr double kShadowDrop = 2;

double padding() { return scaledSpacing(12); }

// The returned closure owns the action and accepts an empty one, which leaves just the haptic.
std::function<void()> afterHaptic(std::function<void()> action) {
    return [action = std::move(action)] {
        tapHaptic();
        if (action) action();
    };
}

}  // namespace

BackCircleButton::BackCircleButton(std::function<void()> onPressed, QWidget* parent)
    : IconButton(QStringLiteral("back-circle-button"), ui::Icon::fontAwesome(ui::IconFamily::faSolid, u"arrow-left"),
                 scaledIconSize(15), afterHaptic(std::move(onPressed)), &IconButton::onSurface, parent) {
    setFixedSize(sizeHint());
}

// If scaling leaves 15 and 12 as they are, the side is 15 + 24 + 8 = 47, and the painted box is 39
// wide.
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
    // The box sits 1 above the centre, with 3 free over it and 5 below, because the shadow falls
    // downwards.
    const QRectF box = QRectF(rect()).adjusted(inset, inset - kShadowDrop / 2, -inset, -inset - kShadowDrop / 2);
    const double radius = scaledSpacing(12);
    // A soft shadow: a few widening rings of faint black under the box.
    for (int ring = 1; ring <= 3; ++ring) {
        // The rings spread by about 1.3, 2.7 and 4 while their shadow value drops from 26 to 13
        // and 8, so the overlap is darkest near the box.
        const double spread = ring * kShadowBlur / 6;
        paintBox(painter, box.translated(0, kShadowDrop).adjusted(-spread, -spread, spread, spread), radius + spread,
                 palette::shadow(26 / ring));
    }
    QColor fill = ui::withOpacity(colors.surface, 0.8);
    if (isDown()) fill = ui::lerpColor(fill, colors.onSurface, 0.08);
    paintBox(painter, box, radius, fill);
    ui::paintIcon(painter, box, icon(), iconColor(), iconSize());
}

}  // namespace qm
