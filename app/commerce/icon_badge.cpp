/*
 * Paints an icon over a faint box of its own colour, optionally ringed by a glow. The colour is
 * resolved from the theme at each paint.
 */
#include "app/commerce/icon_badge.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kGlowSpread = 6;

}  // namespace

IconBadge::IconBadge(ui::Icon icon, ColorRole color, double size, double iconSize, Shape shape, double tint,
                     QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)), m_iconSize(iconSize), m_shape(shape), m_tint(tint) {
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconBadge::setGlow(double opacity) {
    m_glow = opacity;
    const int side = width();
    const int spread = opacity > 0 ? int(kGlowSpread) : 0;
    // The widget grows by the glow's room on both sides and the margins take it back: a 40-pixel
    // badge becomes 52 wide, and its contentsRect stays 40.
    setFixedSize(side + 2 * spread, side + 2 * spread);
    setContentsMargins(spread, spread, spread, spread);
    update();
}

void IconBadge::paintEvent(QPaintEvent*) {
    const QColor color = m_color(ActiveTheme::instance().theme());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(contentsRect());
    const double radius = m_shape == Shape::circle ? box.width() / 2 : box.width() * 0.28;
    for (int ring = int(kGlowSpread); m_glow > 0 && ring > 0; --ring) {
        // Rings fade outwards. With a glow of 0.42, ring 6 gets 0.42 * (1/7) / 6 = 0.01 and ring 1
        // gets 0.06.
        const double fade = m_glow * (1 - double(ring) / (kGlowSpread + 1)) / kGlowSpread;
        // The radius grows with the ring, keeping the corners parallel to the box.
        paintBox(p, box.adjusted(-ring, -ring, ring, ring), radius + ring, ui::withOpacity(color, fade));
    }
    paintBox(p, box, radius, ui::withOpacity(color, m_tint));
    ui::paintIcon(p, box, m_icon, color, m_iconSize);
}

}  // namespace qm
