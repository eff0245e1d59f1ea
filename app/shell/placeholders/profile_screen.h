#pragma once

#include "app/l10n/app_localizations.h"
#include "app/shell/placeholders/placeholder_page.h"

namespace qm {

// Stands in for the profile tab; the login-guide flag asks it to point a guest at signing in.
class ProfileScreen : public PlaceholderPage {
public:
    explicit ProfileScreen(bool showLoginGuide)
        : PlaceholderPage("profile-screen", &AppLocalizations::profile), m_showLoginGuide(showLoginGuide) {}

    bool showLoginGuide() const { return m_showLoginGuide; }

private:
    bool m_showLoginGuide;
};

}  // namespace qm
