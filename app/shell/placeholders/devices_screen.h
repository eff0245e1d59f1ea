#pragma once

#include "app/l10n/app_localizations.h"
#include "app/shell/placeholders/placeholder_page.h"

namespace qm {

// Stands in for the screen of its own issue; built as the route table builds that screen.
class DevicesScreen : public PlaceholderPage {
public:
    DevicesScreen() : PlaceholderPage("devices-screen", &AppLocalizations::devices) {}
};

}  // namespace qm
