#pragma once

#include "app/kit/button.h"

#include <functional>

namespace qm {

// Closes the sheet or dialog that holds `view`, with `result`.
void closeOverlayOf(QWidget* view, const QVariant& result = {});

// A sheet's action button that runs `action` (when given) and closes its sheet.
Button* sheetButton(const QString& viewKey, SheetAction action);

}  // namespace qm
