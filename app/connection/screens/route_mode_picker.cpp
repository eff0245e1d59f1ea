/*
 * Offers the two routing modes as tiles in a bottom sheet and reports the tapped one through a
 * callback. open() reads the mode in force, build() makes the body, and both tiles share one
 * closure that gives the haptic, closes the sheet and passes on true for global or false for
 * smart. The new mode is not stored here; acting on it is up to the callback.
 */
#include "app/connection/screens/route_mode_picker.h"

#include "app/connection/screens/message_sheet.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/list_tile.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/modal_overlay.h"

#include <QHBoxLayout>
#include <QPointer>

namespace qm {
namespace {

// One mode: a radio icon, the title in semi-bold and the description dimmed under it.
ListTile* modeTile(const QString& key, const QString& title, const QString& description, bool checked, std::function<void()> onTap) {
    const auto radio = ui::Icon::material(checked ? u"radio_button_checked" : u"radio_button_unchecked");
    // The style is given as a function of the theme, so it can be worked out again for another
    // theme; it captures nothing but the checked state.
    auto* tile = new ListTile({.leading = radio, .title = title, .subtitle = description, .chevron = false}, [checked](const AppTheme& theme) {
        const ColorScheme& colors = theme.colors;
        ListTileStyle style = plainListTileStyle(theme);
        style.surface.color = checked ? ui::withOpacity(colors.primary, 0.12) : ui::withOpacity(colors.surfaceContainerHighest, 0.5);
        style.surface.radius = fixedLength(12);
        style.padding = fixedSymmetricPadding(14, 12);
        style.gap = fixedLength(12);
        style.lineGap = fixedLength(4);
        // Box and icon share one size and the fill is transparent, so the radio icon stands on the
        // tile without a ground of its own.
        style.leadingBox = style.leadingIconSize = fixedLength(24);
        style.leadingFill = Qt::transparent;
        style.leadingColor = checked ? colors.primary : colors.onSurfaceVariant;
        style.titleFont = fixedTextFont(TextRole::emphasis);
        style.subtitleFont = fixedTextFont(TextRole::label);
        style.subtitleColor = ui::withOpacity(colors.onSurface, 0.65);
        style.subtitleLines = 0;
        return style;
    });
    tile->setObjectName(key);
    // The choice gives its own selection click.
    tile->setOnTap(std::move(onTap), TapFeedback::none);
    return tile;
}

}  // namespace

QWidget* RouteModePicker::build(bool global, Chosen onChosen, const QWidget* context) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("route-mode-picker"));
    const AppLocalizations* texts = catalogueOf(context);
    // Runs from a tile inside the body, which is alive while its tile is tapped.
    auto choose = [body, onChosen](bool value) {
        toggleHaptic();
        // The sheet goes first; the change runs on without it.
        const Chosen chosen = onChosen;
        // Closing may destroy the body and, with it, the tile whose handler holds this closure.
        // That is why the callback was copied to a local first: after this line neither the
        // captured body nor the captured callback may be used.
        if (auto* overlay = ui::ModalOverlay::of(body)) overlay->close();
        if (chosen) chosen(value);
    };
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(fixedSymmetricPadding(20, 8));
    column->setSpacing(fixedLength(8));
    // Without a catalogue the body is still returned, just with no tiles in it.
    if (texts) {
        // This tile is checked by the negated flag and the next one by the flag itself, so exactly
        // one of the two is checked.
        column->addWidget(modeTile(QStringLiteral("route-mode-smart"), texts->smartRouting(), texts->smartRoutingDesc(),
                                       !global, [choose] { choose(false); }));
        column->addWidget(modeTile(QStringLiteral("route-mode-global"), texts->globalRouting(),
                                       texts->globalRoutingDesc(), global, [choose] { choose(true); }));
    }
    // The stretch takes up spare height, which keeps the tiles together at the top.
    column->addStretch(1);
    return body;
}

void RouteModePicker::open(QWidget* context, Chosen onChosen) {
    const AppLocalizations* texts = catalogueOf(context);
    // With no catalogue there are no texts to choose by, so no sheet opens and the callback is not
    // run.
    if (!texts) return;
    const SettingsStore* settings = findSettingsStore(context);
    const bool global = settings && settings->isGlobalRouteMode();
    QWidget* body = build(global, std::move(onChosen), context);
    // The sheet is not awaited, so open() returns while it is still on screen. The choice arrives
    // through the callback alone, and closing the sheet without tapping a tile reports nothing.
    detach(showAppBottomSheet(context, texts->routingMode(), ui::Icon::material(u"star"), body, closeSheetAction(texts->close())),
           "route mode sheet");
}

}  // namespace qm
