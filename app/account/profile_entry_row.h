#pragma once

#include "app/kit/list_tile.h"

#include <QColor>

#include <functional>
#include <optional>

namespace qm {

// A row of the profile tab: the icon in a tinted box, the title on one line and a faint
// chevron; `marked` adds the unread dot. A tap gives a selection click, then runs the action.
ListTile* profileEntryRow(const QString& viewKey, ui::Icon icon, const QString& title, std::function<void()> onTap,
                          std::optional<QColor> color = std::nullopt, bool marked = false);

// One of the profile's four entry tiles (wallet, orders, devices, referral): the icon in a box
// of its accent over the title and the subtitle, the subtitle in the accent (the primary colour
// when none).
ListTile* profileEntryTile(const QString& viewKey, ui::Icon icon, const QString& title, const QString& subtitle,
                           std::function<void()> onTap, std::optional<QColor> accent = std::nullopt);

}  // namespace qm
