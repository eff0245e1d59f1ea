/*
 * Assembles one tappable card of the device list from nested layouts. The inner ui::Card takes its
 * look from deviceCardStyle(), and a Tappable around it carries the tap and the gap to the next
 * card. The tile is returned without a parent, so the caller has to put it in a layout or give it
 * one.
 */
#include "app/account/device_card.h"

#include "app/account/account_font.h"
#include "app/account/device_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/card_styles.h"
#include "app/kit/icon_disc.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/tappable.h"
#include "app/kit/text.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 16;

// The surface colour in a faint outline; this computer's card in a stronger primary one.
ui::CardStyle deviceCardStyle(bool current) {
    // Read at each call, so the style has the colours of the theme active at that moment.
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& colors = theme.colors;
    ui::CardStyle style = cardStyle({.kind = CardKind::outlined, .radius = kRadius}, theme);
    style.color = colors.surface;
    style.borderColor = current ? ui::withOpacity(colors.primary, 0.3) : ui::withOpacity(colors.outline, 0.15);
    style.borderWidth = current ? 1.5 : 1;
    return style;
}

}  // namespace

Tappable* deviceCard(const AppLocalizations& texts, const DeviceEntry& device, std::function<void()> onTap) {
    // An unknown system comes back as it was sent, so both platform texts can show a raw value.
    const QString platform = platformName(texts, device.system);
    auto* name = new Text(device.name, accountFont(16, QFont::DemiBold), Text::onSurface());
    name->setObjectName(QStringLiteral("device-name"));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(int(scaledSpacing(8)));
    // The stretch gives the name the spare width, which pushes the badge to the right edge.
    nameRow->addWidget(name, 1);
    if (device.isCurrent) {
        // The word in the primary colour on a primary tint.
        auto* current = new Badge(tintedBadgeStyle(Text::primary(), accountFont(12, QFont::DemiBold), 12), texts.current());
        current->setObjectName(QStringLiteral("device-current-badge"));
        nameRow->addWidget(current);
    }
    auto* identity = new QVBoxLayout;
    identity->setSpacing(int(scaledSpacing(4)));
    identity->addLayout(nameRow);
    identity->addWidget(new Text(platform, accountFont(13), Text::onSurface(0.5)));
    auto* top = new QHBoxLayout;
    top->setSpacing(int(scaledSpacing(16)));
    top->addWidget(new IconDisc(tintedDiscStyle(Text::primary(), scaledSpacing(48), 12, scaledIconSize(24), 0.1), platformIcon(device.system)));
    top->addLayout(identity, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new Text(platform, accountFont(13), Text::onSurface(0.6)), 1);
    bottom->addWidget(new IconDisc(bareIconStyle(Text::onSurface(0.3), 16), ui::Icon::material(u"chevron_right")));

    auto* card = new ui::Card;
    // A function rather than a finished style: the colours are looked up when the card asks for
    // them, and only the flag is captured, not the device reference.
    card->setStyleSource([current = device.isCurrent] { return deviceCardStyle(current); });
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(scaledPaddingAll(16).toMargins());
    column->setSpacing(int(scaledSpacing(12)));
    // The parts above have no parent until their layouts join this one, which belongs to the card.
    column->addLayout(top);
    column->addWidget(new ui::Divider);
    column->addLayout(bottom);

    auto* tile = new Tappable;
    // The serial tells the tiles apart by name; with an empty serial only the prefix is left.
    tile->setObjectName(QStringLiteral("device-card-") + device.serial);
    auto* below = new QVBoxLayout(tile);
    // 12 below each card, as the list has no gaps of its own.
    below->setContentsMargins(scaledPaddingOnly(0, 0, 0, 12).toMargins());
    // The gap lies inside the tile, so the tile's height, by which the list measures its slide,
    // includes it.
    below->addWidget(card);
    tile->setOnTap(std::move(onTap));
    return tile;
}

}  // namespace qm
