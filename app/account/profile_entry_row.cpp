/*
 * Builds the profile's rows and tiles as list tiles whose style is worked out from a theme by a
 * function, with the caller's colour laid over it.
 */
#include "app/account/profile_entry_row.h"

namespace qm {

ListTile* profileEntryRow(const QString& viewKey, ui::Icon icon, const QString& title, std::function<void()> onTap,
                          std::optional<QColor> color, bool marked) {
    auto* row = new ListTile({.leading = icon, .title = title, .marked = marked}, [color](const AppTheme& theme) {
        ListTileStyle style = listTileStyle(theme);
        // One given colour replaces both icon and title colour; without it the theme's own stay.
        if (color) style.leadingColor = style.titleColor = *color;
        return style;
    });
    row->setObjectName(viewKey);
    row->setOnTap(std::move(onTap), TapFeedback::selection);
    return row;
}

ListTile* profileEntryTile(const QString& viewKey, ui::Icon icon, const QString& title, const QString& subtitle,
                           std::function<void()> onTap, std::optional<QColor> accent) {
    auto* tile = new ListTile({.leading = icon, .title = title, .subtitle = subtitle}, [accent](const AppTheme& theme) {
        // The fallback is taken from the theme passed in, so it follows that theme, while a given
        // accent stays fixed.
        return entryTileStyle(theme, accent.value_or(theme.colors.primary));
    });
    tile->setObjectName(viewKey);
    tile->setOnTap(std::move(onTap));
    return tile;
}

}  // namespace qm
