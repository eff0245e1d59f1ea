#include "app/account/device_card.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/device_rules.h"
#include "app/account/themed_icon.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 16;
constexpr double kBelow = 12;

}  // namespace

DeviceCard::DeviceCard(const AppLocalizations& texts, const DeviceEntry& device, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_current(device.isCurrent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("device-card-") + device.serial);
    setCursor(Qt::PointingHandCursor);
    const QString platform = platformName(texts, device.system);

    auto* name = new Text(device.name, accountFont(16, QFont::DemiBold), Text::onSurface());
    name->setObjectName(QStringLiteral("device-name"));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(name, 1);
    if (m_current) {
        // The word in the primary colour on a primary tint.
        auto* current = new Badge(tintedBadgeStyle(Text::primary(), accountFont(12, QFont::DemiBold), 12), texts.current());
        current->setObjectName(QStringLiteral("device-current-badge"));
        nameRow->addWidget(current);
    }
    auto* identity = new QVBoxLayout;
    identity->setSpacing(4);
    identity->addLayout(nameRow);
    identity->addWidget(new Text(platform, accountFont(13), Text::onSurface(0.5)));
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(new IconDisc(tintedDiscStyle(Text::primary(), scaledSpacing(48), 12, scaledIconSize(24), 0.1), platformIcon(device.system)));
    top->addLayout(identity, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new Text(platform, accountFont(13), Text::onSurface(0.6)), 1);
    auto* chevron = new ThemedIcon(ui::Icon::material(u"chevron_right"), 16, Text::onSurface(0.3));
    bottom->addWidget(chevron);

    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(16));
    column->setContentsMargins(padding, padding, padding, padding + int(kBelow));
    column->setSpacing(12);
    column->addLayout(top);
    column->addWidget(new ui::Divider);
    column->addLayout(bottom);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void DeviceCard::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kBelow);
    const QColor border = m_current ? ui::withOpacity(colors.primary, 0.3) : ui::withOpacity(colors.outline, 0.15);
    paintBox(painter, card, kRadius, colors.surface, border, m_current ? 1.5 : 1);
}

void DeviceCard::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DeviceCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    tapHaptic();
    if (m_onTap) m_onTap();
}

}  // namespace qm
