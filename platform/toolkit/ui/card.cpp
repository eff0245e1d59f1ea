/*
 * Paints a rounded surface with a border and layered shadow, and wraps it in a widget that
 * resolves its style on each paint.
 */
#include "platform/toolkit/ui/card.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm::ui {

void paintCard(QPainter& p, const QRectF& rect, const CardStyle& style) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (style.elevation > 0 && style.shadowColor.isValid()) {
        p.setPen(Qt::NoPen);
        // Largest and faintest first, so the overlap darkens towards the card. For elevation 6,
        // grow runs 3, 2, 1 with opacities 1/4, 1/3, 1/2.
        for (int i = 3; i >= 1; --i) {
            const double grow = style.elevation * i / 6;
            p.setBrush(withOpacity(style.shadowColor, 1.0 / (i + 1)));
            p.drawRoundedRect(rect.adjusted(-grow / 2, grow / 2, grow / 2, grow), style.radius + grow, style.radius + grow);
        }
    }
    const double inset = style.borderWidth / 2;
    p.setPen(style.borderWidth > 0 ? QPen(style.borderColor, style.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(style.color);
    // The path's radius shrinks with the inset so the border's outer edge keeps the style's:
    // radius 12 with border 2 gives a path of 11.
    p.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, style.radius - inset),
                      std::max(0.0, style.radius - inset));
    p.restore();
}

Card::Card(QWidget* parent) : QWidget(parent) {
    connect(&KitTheme::instance(), &KitTheme::changed, this, qOverload<>(&QWidget::update));
}

void Card::setCardStyle(std::optional<CardStyle> style) {
    m_style = std::move(style);
    update();
}

void Card::setStyleSource(StyleSource source) {
    m_source = std::move(source);
    update();
}

// A fixed style wins over the source, and the source over the theme.
CardStyle Card::cardStyle() const {
    if (m_style) return *m_style;
    return m_source ? m_source() : KitTheme::instance().styles().card;
}

void Card::paintEvent(QPaintEvent*) {
    const CardStyle style = cardStyle();
    QPainter p(this);
    // The margin also leaves room for the shadow, which is cut off at the widget's edge.
    paintCard(p, QRectF(rect()).marginsRemoved(style.margin), style);
}

}  // namespace qm::ui
