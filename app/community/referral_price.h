#pragma once

#include <QString>

namespace qm {

class AppLocalizations;

// Cents as the referral page shows them: the AUD prefix of the language (its currency
// name and a blank when the catalogue names it otherwise than "AUD", else "A$") and the
// amount with two decimals.
QString referralPriceText(const AppLocalizations* texts, double cents);

}  // namespace qm
