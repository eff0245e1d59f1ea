/*
 * Shows the language in use on a tile and lets the user change it from a sheet. A tap on the tile
 * builds one row per language, and a tap on a row runs chooseLanguage, which stores the choice and
 * then closes the sheet. The tile is not told by the picker: it listens to the store's changed
 * signal and rebuilds its data from there. Stores are held through QPointer wherever a callback or
 * coroutine may outlive them, and a null store is accepted throughout.
 */
#include "app/account/language_tile.h"

#include "app/account/sheet_buttons.h"
#include "app/account/texts_of.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/language_native_names.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/card_styles.h"
#include "app/kit/list_tile.h"
#include "app/kit/padded_list_view.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/lerp.h"

#include <QLayout>

namespace qm {
namespace {

const QString kSystem = QStringLiteral("system");

// One language of the picker: its name and, when it is the current one, a check mark on a faint tint.
ListTile* languageOptionRow(const QString& name, const QString& code, bool selected) {
    ListTileData data{.title = name, .chevron = false};
    if (selected) data.trailingIcon = ui::Icon::material(u"check");
    // The style is a function of the theme rather than a fixed value, while selected is captured
    // once: the check mark and tint do not move while the sheet is open.
    auto* row = new ListTile(std::move(data), [selected](const AppTheme& theme) {
        ListTileStyle style = plainListTileStyle(theme);
        style.padding = scaledSymmetricPadding(14, 12);
        style.chevronSize = scaledIconSize(20);
        if (!selected) {
            style.titleFont = textFont(TextRole::emphasis, QFont::Normal);
            return style;
        }
        style.surface.color = ui::withOpacity(theme.colors.primary, 0.08);
        style.surface.radius = scaledSpacing(8);
        return style;
    });
    row->setObjectName(QStringLiteral("language-option-") + code);
    return row;
}

// The parameters are taken by value because they must last across the wait, and both pointers are
// guarded since the sheet or the store may go in the meantime.
QCoro::Task<> chooseLanguage(QPointer<QWidget> sheet, QPointer<SettingsStore> store, QString code) {
    toggleHaptic();
    if (!store) co_return;
    std::optional<QString> chosen;
    // The system row leaves chosen empty, which setLanguage takes as having no language of the
    // user's own.
    if (code != kSystem) chosen = code;
    auto call = store->setLanguage(chosen);
    co_await std::move(call);
    // Reached only after the store has finished, so an exception from setLanguage leaves the sheet
    // open.
    if (sheet) closeOverlayOf(sheet);
}

}  // namespace

// Looks for an exact match of the tag; a code that is not in the list ends at the system name.
QString languageNameFor(const SettingsStore* store, const QString& systemDefault) {
    if (!store) return systemDefault;
    const QString code = store->localeTag();
    for (const auto& [tag, name] : languageNativeNames()) {
        if (tag == code) return name;
    }
    return systemDefault;
}

ListTile* languageTile(SettingsStore* store, const AppLocalizations& texts) {
    // Serves both the first build and later changes, so the two cannot drift apart. It takes the
    // texts as an argument because `texts` need not outlive this call.
    const auto dataOf = [](const SettingsStore* settings, const AppLocalizations& t) {
        return ListTileData{.leading = ui::Icon::material(u"translate"), .title = t.language(),
                            .subtitle = languageNameFor(settings, t.systemDefault())};
    };
    auto* tile = new ListTile(dataOf(store, texts), [](const AppTheme& theme) {
        ListTileStyle style = listTileStyle(theme);
        style.surface = cardStyle({.kind = CardKind::outlined}, theme);
        style.padding = scaledPaddingAll(12);
        style.titleFont = textFont(TextRole::label, QFont::DemiBold);
        style.titleColor = ui::withOpacity(theme.colors.onSurface, 0.7);
        style.subtitleFont = textFont(TextRole::emphasis);
        style.subtitleColor = theme.colors.onSurface;
        style.disclosure = Disclosure::down;
        style.chevronSize = scaledIconSize(18);
        style.chevronColor = theme.colors.onSurface;
        return style;
    });
    tile->setObjectName(QStringLiteral("profile-language-tile"));
    QPointer<SettingsStore> settings(store);
    // If the store has gone by the time of the tap, settings is null and the picker opens without
    // one.
    tile->setOnTap([tile, settings] { showLanguagePicker(tile, settings); }, TapFeedback::none);
    if (store) {
        // The tile is the context object, so the connection ends with it. The texts are looked up
        // afresh at each change, so the title is renewed along with the language name.
        QObject::connect(store, &SettingsStore::changed, tile, [tile, settings, dataOf] { tile->setData(dataOf(settings, textsOf(tile))); });
    }
    return tile;
}

// Without a store the sheet still opens with the system row checked, but its rows have no tap
// action.
void showLanguagePicker(QWidget* context, SettingsStore* store) {
    const AppLocalizations& t = textsOf(context);
    // The current value: the store's language (or the platform's), "system" without a store.
    const QString current = store ? store->localeTag() : kSystem;
    // Pairs here run name then code, the reverse of languageNativeNames, and the system row comes
    // first.
    std::vector<std::pair<QString, QString>> options{{t.systemDefault(), kSystem}};
    for (const auto& [code, name] : languageNativeNames()) options.emplace_back(name, code);
    QList<QWidget*> rows;
    for (const auto& [name, code] : options) {
        ListTile* row = languageOptionRow(name, code, code == current);
        if (store) {
            // The choice itself gives the selection click.
            row->setOnTap([row = QPointer<QWidget>(row), target = QPointer<SettingsStore>(store), code = code] {
                // The row stands in for the sheet, which does not exist yet while the rows are
                // being built; closeOverlayOf starts from it.
                detach(chooseLanguage(row, target, code), "chooseLanguage");
            }, TapFeedback::none);
        }
        rows << row;
    }
    auto* scroll = new PaddedListView(rows, scaledSymmetricPadding(16, 8));
    scroll->widget()->layout()->setSpacing(int(scaledSpacing(4)));
    auto* close = sheetButton(QStringLiteral("language-sheet-close"), {.label = t.close()});
    // Detached, so this function returns at once instead of waiting for the sheet to close.
    detach(showAppBottomSheet(context, t.selectLanguage(), ui::Icon::material(u"language"), scroll, close), "languagePicker");
}

}  // namespace qm
