#pragma once

class QWidget;

namespace qm {

class AppLocalizations;

// The catalogue above the view; English where the view hangs below none (a view being made,
// or one shown outside the app root).
const AppLocalizations& textsOf(const QWidget* context);

}  // namespace qm
