#pragma once

#include "app/kit/sheet_action_button.h"

#include <functional>

namespace qm {

// Closes the sheet or dialog that holds `view`, with `result`.
void closeOverlayOf(QWidget* view, const QVariant& result = {});

// A sheet's action button that runs `action` (when given) and closes its sheet.
SheetActionButton* sheetButton(const QString& viewKey, SheetActionButton::Config config);

}  // namespace qm
