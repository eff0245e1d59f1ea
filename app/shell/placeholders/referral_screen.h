#pragma once

#include "app/l10n/app_localizations.h"
#include "app/shell/placeholders/placeholder_page.h"

namespace qm {

// Stands in for the screen of its own issue; built as the route table builds that screen.
class ReferralScreen : public PlaceholderPage {
public:
    ReferralScreen() : PlaceholderPage("referral-screen", &AppLocalizations::referral) {}
};

}  // namespace qm
