/*
 * Paints a payment method as one selectable tile, with no child widgets. Selecting it moves an
 * animation value between 0 and 1; each step asks for a repaint, and the paint blends the fill,
 * border, icon box and selection mark by that one value. The size hint estimates the height from
 * the same parts that the paint later centres, so a part added to one must be added to the other.
 */
#include "app/commerce/method_tile.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm {
namespace {

constexpr Millis kSelectionDuration{200};

}  // namespace

MethodTileView::MethodTileView(MethodTile tile, std::function<void()> onTap, QWidget* parent)
    : Tappable(parent), m_tile(std::move(tile)), m_selection(new ui::AnimationController(kSelectionDuration, this)) {
    // Read from the member, because the parameter has already been moved from.
    setObjectName(QStringLiteral("payment-method-") + m_tile.id);
    setOnTap(std::move(onTap), TapFeedback::tap);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_selection, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void MethodTileView::setSelected(bool selected, ui::Animate animate) {
    // The exchange stores the new state and hands back the old one. Setting the same state again
    // returns here, so it does not restart a running animation.
    if (std::exchange(m_selected, selected) == selected) return;
    if (animate == ui::Animate::Yes) {
        m_selection->animateTo(selected ? 1 : 0);
    } else {
        m_selection->setValue(selected ? 1 : 0);
    }
}

QSize MethodTileView::sizeHint() const {
    // The height is estimated from a font size of 15 and a line factor of 1.4, not measured. At a
    // scale of 1, a title with subtitle gives 42, below the 48 minimum, so the tile is 48 + 28 =
    // 76 high. Badges add 26, making 68 and a tile of 96.
    const double lines = m_tile.subtitle ? 2 : 1;
    const double badges = m_tile.badges.isEmpty() ? 0 : scaledIconSize(22) + scaledSpacing(4);
    const double text = lines * scaledFontSize(15) * 1.4 + badges;
    return QSize(int(scaledSpacing(320)), int(std::max(scaledSpacing(48), text) + 2 * scaledSpacing(14)));
}

void MethodTileView::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const double t = m_selection->value();
    // A method without its own colour uses the theme's text colour. The icon keeps this colour
    // when selected; only its box is tinted.
    const QColor iconColor = m_tile.iconColor ? QColor::fromRgba(*m_tile.iconColor) : colors.onSurface;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double radius = scaledSpacing(14);
    const QColor fill = ui::lerpColor(ui::withOpacity(colors.onSurface, 0.03), ui::withOpacity(colors.primary, 0.08), t);
    const QColor border = ui::lerpColor(colors.outlineVariant, colors.primary, t);
    paintBox(painter, QRectF(rect()), radius, fill, border, ui::lerp(1, 2, t));

    const double pad = scaledSpacing(14);
    const double box = scaledSpacing(44);
    const QRectF iconBox(pad, (height() - box) / 2, box, box);
    paintBox(painter, iconBox, scaledSpacing(10), ui::lerpColor(ui::withOpacity(iconColor, 0.12), ui::withOpacity(colors.primary, 0.15), t));
    ui::paintIcon(painter, iconBox, m_tile.icon, iconColor, scaledIconSize(24));

    const double mark = scaledSpacing(22);
    const QRectF markBox(width() - pad - mark, (height() - mark) / 2, mark, mark);
    // The text takes what is left between the icon box and the mark. At a scale of 1 and a width
    // of 320 it starts at 70, the mark starts at 284, and 284 - 12 - 70 = 202 remains.
    const double textLeft = iconBox.right() + scaledSpacing(12);
    const double textWidth = markBox.left() - scaledSpacing(12) - textLeft;

    const QFont titleFont = textFont(TextRole::emphasis);
    const QFont subtitleFont = textFont(TextRole::small);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double subtitleHeight = m_tile.subtitle ? QFontMetricsF(subtitleFont).height() : 0;
    const double badgeHeight = m_tile.badges.isEmpty() ? 0 : scaledIconSize(22) + scaledSpacing(4);
    // Absent parts count as zero height, so whatever is present is centred as one block. From here
    // y moves down past each part drawn.
    double y = (height() - titleHeight - subtitleHeight - badgeHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(textLeft, y, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(m_tile.title, Qt::ElideRight, textWidth));
    y += titleHeight;
    if (m_tile.subtitle) {
        painter.setFont(subtitleFont);
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(QRectF(textLeft, y, textWidth, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(subtitleFont).elidedText(*m_tile.subtitle, Qt::ElideRight, textWidth));
        y += subtitleHeight;
    }
    double x = textLeft;
    // Each badge is 1.3 times as wide as it is high, so at a scale of 1 the next one starts 28.6 +
    // 6 = 34.6 further on.
    for (const CardBadge& badge : m_tile.badges) {
        const double size = scaledIconSize(22);
        ui::paintIcon(painter, QRectF(x, y + scaledSpacing(4), size * 1.3, size), badge.icon, QColor::fromRgba(badge.color), size);
        x += size * 1.3 + scaledSpacing(6);
    }

    painter.setPen(QPen(ui::lerpColor(colors.outline, colors.primary, t), 1.5));
    painter.setBrush(ui::withOpacity(colors.primary, t));
    // The inset is half the 1.5 pen width, which keeps the ring's stroke inside the mark's box.
    // The fill fades in with the selection.
    painter.drawEllipse(markBox.adjusted(0.75, 0.75, -0.75, -0.75));
    if (t > 0) ui::paintIcon(painter, markBox, ui::Icon::material(u"check"), ui::withOpacity(colors.onPrimary, t), mark * 0.7);
}

}  // namespace qm
