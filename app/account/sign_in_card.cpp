/*
 * Draws a tappable card with an avatar, two lines of text and a chevron, which can glow to draw
 * attention. Child widgets carry the contents, and paintEvent draws the rest behind them: glow,
 * card, ring and border, in that order. The strength comes from a controller the caller passes in;
 * it is read anew at each paint, and its signal only asks for a repaint. The card is painted kGlow
 * inside the widget, which leaves the glow its room.
 */
#include "app/account/sign_in_card.h"

#include "app/account/account_font.h"
#include "app/kit/active_theme.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 12;
constexpr double kGlow = 10;
constexpr double kAvatar = 48;
constexpr double kRingBox = 56;

}  // namespace

SignInCard::SignInCard(const QString& title, const QString& prompt, ui::AnimationController* pulse, bool showLoginGuide,
                       std::function<void()> onTap, QWidget* parent)
    : Tappable(parent), m_pulse(pulse), m_guide(showLoginGuide) {
    setObjectName(QStringLiteral("profile-sign-in-card"));
    const double avatar = scaledSpacing(kAvatar);
    m_avatar = new IconDisc(tintedDiscStyle(Text::primary(), avatar, -1, scaledIconSize(24), 0.1), ui::Icon::material(u"person"));
    // The avatar keeps the ring's room around it, guiding or not.
    auto* avatarSlot = new QWidget;
    auto* slotLayout = new QHBoxLayout(avatarSlot);
    // Half the difference goes to each side: at a scale of 1, (56 - 48) / 2 leaves 4 pixels.
    const double room = (scaledSpacing(kRingBox) - avatar) / 2;
    slotLayout->setContentsMargins(QMarginsF(room, room, room, room).toMargins());
    slotLayout->addWidget(m_avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(scaledSpacing(2)));
    auto* titleLabel = new Text(title, accountFont(16, QFont::DemiBold), Text::onSurface());
    auto* promptLabel = new Text(prompt, accountFont(13), Text::onSurface(0.6));
    promptLabel->setObjectName(QStringLiteral("profile-sign-in-prompt"));
    // One line each: on a narrow window the line is cut rather than widening the page.
    for (Text* label : {titleLabel, promptLabel}) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleLabel);
    texts->addWidget(promptLabel);
    auto* row = new QHBoxLayout(this);
    // The first kGlow reaches the card's painted edge; the scaled 16 is the padding inside it.
    const int padding = int(kGlow + scaledSpacing(16));
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(int(scaledSpacing(12)));
    row->addWidget(avatarSlot);
    row->addLayout(texts, 1);
    row->addSpacing(int(scaledSpacing(8)));
    row->addWidget(new IconDisc(bareIconStyle(Text::onSurface(0.5), 16), ui::Icon::material(u"chevron_right")));
    if (m_guide && m_pulse) connect(m_pulse, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    // The lambda holds a QPointer copy, so a controller deleted before the tap reads as null.
    setOnTap([pulse = m_pulse, onTap = std::move(onTap)] {
        if (pulse && pulse->isAnimating()) pulse->stop();
        if (onTap) onTap();
    });
}

double SignInCard::pulseValue() const {
    return m_pulse ? ui::Curve::easeInOut().transform(m_pulse->value()) : 0;
}

void SignInCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    // Without the guide the pulse is ignored, even if the controller is running.
    const double v = m_guide ? pulseValue() : 0;
    if (v > 0) {
        // The glow: widening, fading rounds of the primary colour behind the card.
        for (int ring = 4; ring >= 1; --ring) {
            // With v at 1, ring 4 spreads 10 pixels, the whole of kGlow, at opacity 0.06, and ring
            // 1 spreads 2.5 at 0.15. The widest goes first, and the overlapping rounds grow denser
            // towards the card.
            const double spread = ring * kGlow / 4;
            paintBox(painter, card.adjusted(-spread, -spread, spread, spread), kRadius + spread,
                     ui::withOpacity(colors.primary, 0.3 * v / (ring + 1)));
        }
    }
    paintBox(painter, card, kRadius, colors.surface, ui::withOpacity(colors.primary, 0.14), 1);
    if (m_guide) {
        // Behind the avatar, which paints over it.
        const double side = scaledSpacing(kRingBox);
        // The avatar sits inside a slot, so its centre has to be mapped to the card's coordinates.
        const QPointF centre = m_avatar->mapTo(this, QPointF(m_avatar->rect().center()));
        m_ring.paint(painter, QRectF(centre - QPointF(side, side) / 2, QSizeF(side, side)), v);
    }
    if (v > 0) {
        painter.setPen(QPen(ui::withOpacity(colors.primary, 0.5 * v), 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by 1, half the pen's width of 2, so the stroke stays within the card's edge.
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

}  // namespace qm
