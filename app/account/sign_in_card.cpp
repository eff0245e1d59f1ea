#include "app/account/sign_in_card.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/themed_icon.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 12;
constexpr double kGlow = 10;
constexpr double kAvatar = 48;
constexpr double kRingBox = 56;

// The avatar: a user icon in a tinted circle, the ring behind it while guiding.
class GuideAvatar : public QWidget {
public:
    GuideAvatar(const SignInCard* card, const ProfileRingPainter* ring, bool guide)
        : m_card(card), m_ring(ring), m_guide(guide) {
        setFixedSize(int(kRingBox), int(kRingBox));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_guide) m_ring->paint(painter, QRectF(rect()), m_card->pulseValue());
        const QRectF circle(QRectF(rect()).center() - QPointF(kAvatar, kAvatar) / 2, QSizeF(kAvatar, kAvatar));
        IconDiscView(tintedDiscStyle(Text::primary(), kAvatar, -1, 24, 0.1), ui::Icon::material(u"person")).paint(painter, circle);
    }

private:
    const SignInCard* m_card;
    const ProfileRingPainter* m_ring;
    bool m_guide;
};

}  // namespace

SignInCard::SignInCard(const QString& title, const QString& prompt, ui::AnimationController* pulse, bool showLoginGuide,
                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_pulse(pulse), m_guide(showLoginGuide), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("profile-sign-in-card"));
    setCursor(Qt::PointingHandCursor);
    m_avatar = new GuideAvatar(this, &m_ring, m_guide);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new Text(title, accountFont(16, QFont::DemiBold), Text::onSurface());
    auto* promptLabel = new Text(prompt, accountFont(13), Text::onSurface(0.6));
    promptLabel->setObjectName(QStringLiteral("profile-sign-in-prompt"));
    // One line each: on a narrow window the line is cut rather than widening the page.
    for (Text* label : {titleLabel, promptLabel}) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(titleLabel);
    texts->addWidget(promptLabel);
    auto* row = new QHBoxLayout(this);
    const int padding = int(kGlow + scaledSpacing(16));
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    row->addWidget(m_avatar);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(new ThemedIcon(ui::Icon::material(u"chevron_right"), 16, Text::onSurface(0.5)));
    if (m_guide && m_pulse) {
        connect(m_pulse, &ui::AnimationController::valueChanged, this, [this] {
            update();
            m_avatar->update();
        });
    }
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

double SignInCard::pulseValue() const {
    return m_pulse ? ui::Curve::easeInOut().transform(m_pulse->value()) : 0;
}

void SignInCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kGlow, kGlow, -kGlow, -kGlow);
    const double v = m_guide ? pulseValue() : 0;
    if (v > 0) {
        // The glow: widening, fading rounds of the primary colour behind the card.
        for (int ring = 4; ring >= 1; --ring) {
            const double spread = ring * kGlow / 4;
            paintBox(painter, card.adjusted(-spread, -spread, spread, spread), kRadius + spread,
                     ui::withOpacity(colors.primary, 0.3 * v / (ring + 1)));
        }
    }
    paintBox(painter, card, kRadius, colors.surface, ui::withOpacity(colors.primary, 0.14), 1);
    if (v > 0) {
        painter.setPen(QPen(ui::withOpacity(colors.primary, 0.5 * v), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
}

void SignInCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SignInCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    tapHaptic();
    if (m_pulse && m_pulse->isAnimating()) m_pulse->stop();
    if (m_onTap) m_onTap();
}

}  // namespace qm
