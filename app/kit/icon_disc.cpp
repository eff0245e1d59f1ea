/*
 * Paints an icon or a text glyph on a tinted, filled or gradient disc, with an optional halo and
 * ring, and builds the named styles for it. The widget sizes itself from the view, which counts
 * the halo, and takes the halo off again before handing the view its box. Lengths are settled when
 * a style is built, whereas colours are functions called with the active theme during a paint, so
 * a theme change needs no more than a repaint.
 */
#include "app/kit/icon_disc.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qm {

QSizeF IconDiscView::size() const {
    // The halo takes room on both sides: a side of 40 with a spread of 6 gives 52, or 40 when the
    // glow is 0.
    const double side = m_style.side + (m_style.glow > 0 ? 2 * m_style.glowSpread : 0);
    return QSizeF(side, side);
}

void IconDiscView::paint(QPainter& painter, const QRectF& box) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const QColor tone = m_style.tone ? m_style.tone(theme) : theme.colors.primary;
    const double radius = m_style.radius < 0 ? box.width() / 2 : m_style.radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The halo: rings fading outwards.
    const QColor halo = m_style.glowColor ? m_style.glowColor(theme) : tone;
    // The rings are filled boxes laid over one another from the widest inwards, so opacity builds
    // up towards the disc. With a glow of 0.3 and a spread of 2, ring 2 gets 0.05 and ring 1 gets
    // 0.1. A spread below 1 gives no rings, so the division by it is not reached.
    for (int ring = int(m_style.glowSpread); m_style.glow > 0 && ring > 0; --ring) {
        const double fade = m_style.glow * (1 - double(ring) / (m_style.glowSpread + 1)) / m_style.glowSpread;
        paintBox(painter, box.adjusted(-ring, -ring, ring, ring), radius + ring, ui::withOpacity(halo, fade));
    }
    QBrush fill = m_style.fill ? QBrush(m_style.fill(theme)) : QBrush(ui::withOpacity(tone, m_style.tint));
    // An end colour without a start colour is ignored and the plain tint stays.
    if (m_style.fill && m_style.fillEnd) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, m_style.fill(theme));
        gradient.setColorAt(1, m_style.fillEnd(theme));
        fill = gradient;
    }
    // Without a ring the colour is invalid, which makes paintBox skip the border.
    paintBox(painter, box, radius, fill, m_style.ring ? m_style.ring(theme) : QColor(), m_style.ringWidth);
    // An icon wins over a glyph, so a glyph shows only while the icon is null.
    if (!m_icon.isNull()) {
        ui::paintIcon(painter, box, m_icon, tone, m_style.iconSize);
    } else if (!m_glyph.isEmpty()) {
        painter.setFont(m_style.glyphFont);
        painter.setPen(m_style.glyphColor ? m_style.glyphColor(theme) : theme.colors.onSurface);
        painter.drawText(box, Qt::AlignCenter, m_glyph);
    }
    painter.restore();
}

IconDisc::IconDisc(IconDiscStyle style, ui::Icon icon, QWidget* parent) : QWidget(parent), m_view(std::move(style), icon) {
    const QSizeF size = m_view.size();
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconDisc::setIcon(ui::Icon icon) {
    m_view.setIcon(icon);
    update();
}

void IconDisc::setGlyph(QString glyph) {
    m_view.setGlyph(std::move(glyph));
    update();
}

void IconDisc::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const IconDiscStyle& s = m_view.style();
    // Must match the spread that size() adds, or the disc would be drawn at the wrong size inside
    // the widget.
    const double spread = s.glow > 0 ? s.glowSpread : 0;
    m_view.paint(painter, QRectF(rect()).adjusted(spread, spread, -spread, -spread));
}

IconDiscStyle tintedDiscStyle(Text::ColorOf tone, double side, double radius, double iconSize, double tint) {
    return {.side = side, .radius = radius, .iconSize = iconSize, .tone = std::move(tone), .tint = tint};
}

IconDiscStyle cardLeadingDiscStyle(Text::ColorOf tone) {
    const double side = scaledSpacing(40);
    return tintedDiscStyle(std::move(tone), side, side * 0.28, scaledIconSize(22));
}

IconDiscStyle bareIconStyle(Text::ColorOf tone, double size) {
    // A tint of 0 leaves the fill transparent, and with no ring set just the icon shows.
    return {.side = size, .iconSize = size, .tone = std::move(tone), .tint = 0};
}

IconDiscStyle heroDiscStyle() {
    return {.side = scaledSpacing(80),
            .iconSize = scaledIconSize(40),
            .tone = Text::fixed(Qt::white),
            .fill = Text::primary(),
            .fillEnd = [](const AppTheme& theme) { return theme.colors.secondary; }};
}

IconDiscStyle dangerDiscStyle() {
    return {.side = scaledSpacing(80),
            .iconSize = scaledIconSize(40),
            .tone = Text::error(),
            .tint = 0.1,
            .ring = Text::error(0.3),
            .ringWidth = 2};
}

}  // namespace qm
