/*
 * Paints a rounded card with a shadow around one child widget and runs a callback when the left
 * button is released on the card. The outer margin belongs to the widget but not to the card:
 * cardRect() leaves it out for painting and hit-testing alike. Colours are read at paint time, so
 * a theme change needs just a repaint.
 */
#include "app/kit/tap_tile.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {
constexpr double kRadius = 12;
constexpr double kShadowBlur = 14;
constexpr double kShadowOffset = 4;
}  // namespace

TapTile::TapTile(QWidget* child, std::function<void()> onTap, QMarginsF margin, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_margin(margin) {
    setObjectName(QStringLiteral("tap-tile"));
    if (m_onTap) setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    // The child keeps clear of the outer margin plus the card's own inner padding.
    layout->setContentsMargins((margin + scaledPaddingAll(16)).toMargins());
    layout->addWidget(child);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QRectF TapTile::cardRect() const { return QRectF(rect()).marginsRemoved(m_margin); }

void TapTile::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // The soft shadow: a few widening rings fading out, shifted down.
    const QColor shadow = ui::withOpacity(s.primary, 0.055);
    constexpr int kRings = 6;
    // Goes from the widest ring to the narrowest, so the overlaps build up towards the card. Ring
    // 6 reaches 14 / 2 = 7 past each side with a factor of 2/12, ring 1 about 1.2 with 2/7.
    for (int ring = kRings; ring >= 1; --ring) {
        const double grow = kShadowBlur * ring / kRings;
        p.setPen(Qt::NoPen);
        p.setBrush(ui::withOpacity(shadow, 2.0 / (kRings + ring)));
        p.drawRoundedRect(card.translated(0, kShadowOffset).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                          scaledSpacing(kRadius) + grow / 2, scaledSpacing(kRadius) + grow / 2);
    }
    paintBox(p, card, scaledSpacing(kRadius), s.surface, ui::withOpacity(s.primary, 0.14), 1);
}

void TapTile::mouseReleaseEvent(QMouseEvent* event) {
    // Without a callback, or outside the card, the base class gets the event and leaves it to the
    // parent.
    if (!m_onTap || event->button() != Qt::LeftButton || !cardRect().contains(event->position())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    tapHaptic();
    m_onTap();
}

}  // namespace qm
