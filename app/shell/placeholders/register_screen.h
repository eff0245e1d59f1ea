#pragma once

#include "app/l10n/app_localizations.h"
#include "app/shell/placeholders/placeholder_page.h"

namespace qm {

// Stands in for the registration screen; the purchase flag says a guest came from the shop.
class RegisterScreen : public PlaceholderPage {
public:
    explicit RegisterScreen(bool fromPurchase)
        : PlaceholderPage("register-screen", &AppLocalizations::createAccount), m_fromPurchase(fromPurchase) {}

    bool fromPurchase() const { return m_fromPurchase; }

private:
    bool m_fromPurchase;
};

}  // namespace qm
