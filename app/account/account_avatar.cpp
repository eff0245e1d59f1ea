#include "app/account/account_avatar.h"

#include "app/account/account_display_rules.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/icon.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kDiameter = 100;
constexpr double kBorder = 3;
constexpr double kBadge = 28;
constexpr double kShadowRoom = 12;

}  // namespace

AccountAvatar::AccountAvatar(const QString& initial, bool guest, bool active, QWidget* parent)
    : QWidget(parent), m_initial(initial), m_guest(guest), m_active(active) {
    setObjectName(QStringLiteral("account-avatar"));
    const int side = int(std::ceil(scaledSpacing(kDiameter) + 2 * kShadowRoom));
    setFixedSize(side, side);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void AccountAvatar::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const MembershipPalette palette = membershipPalette(m_active ? QStringLiteral("active") : QStringLiteral("expired"));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = scaledSpacing(kDiameter);
    const QRectF circle(kShadowRoom, kShadowRoom - 4, diameter, diameter);
    // A soft shadow below, in the membership's shadow colour.
    for (int ring = 3; ring >= 1; --ring) {
        QColor shade = palette.shadowColor;
        shade.setAlphaF(shade.alphaF() / ring);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        const double spread = ring * 3.0;
        painter.drawEllipse(circle.translated(0, 4).adjusted(-spread, -spread, spread, spread));
    }
    painter.setBrush(colors.surfaceContainer);
    painter.setPen(QPen(palette.borderColor, kBorder));
    painter.drawEllipse(circle.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2));
    if (m_guest) {
        ui::paintIcon(painter, circle, ui::Icon::material(u"person"), colors.primary, scaledIconSize(48));
    } else {
        painter.setFont(kitFont(scaledFontSize(40), QFont::Bold));
        painter.setPen(colors.primary);
        painter.drawText(circle, Qt::AlignCenter, m_initial);
    }
    if (m_active && !m_guest) {
        const double badge = scaledSpacing(kBadge);
        const QRectF star(circle.right() - badge, circle.bottom() - badge, badge, badge);
        painter.setBrush(palette.primary);
        painter.setPen(QPen(colors.surface, kBorder));
        painter.drawEllipse(star);
        ui::paintIcon(painter, star, ui::Icon::material(u"star"), Qt::white, badge * 0.55);
    }
}

}  // namespace qm
