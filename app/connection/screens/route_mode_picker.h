#pragma once

#include <functional>

class QWidget;

namespace qm {

// The routing-mode sheet: smart and global routing as two radio tiles, the mode in force
// checked and tinted. A tap closes the sheet, then hands the tile's value on.
struct RouteModePicker {
    using Chosen = std::function<void(bool global)>;

    // The sheet's body ("route-mode-picker"), its texts from `context`'s catalogue.
    static QWidget* build(bool global, Chosen onChosen, const QWidget* context);
    // Opens the sheet from `context` with the mode the settings store holds (smart when none).
    static void open(QWidget* context, Chosen onChosen);
};

}  // namespace qm
