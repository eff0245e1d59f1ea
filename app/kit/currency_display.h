#pragma once

#include <QString>

namespace qm {

class AppLocalizations;

// Process-wide price texts in the user's language, rewritten on every rebuild of the
// routed application; the commerce and referral screens format prices with them.
extern QString audCurrencyText;
extern QString usdCurrencyText;
extern QString audPricePrefix;
extern QString usdPricePrefix;

// The trimmed text and a blank when it says something other than the default code;
// otherwise the symbol.
QString currencyPrefix(const QString& text, const QString& symbol, const QString& defaultCode);

// Rewrites the four values from the catalogue, or from the English defaults without one.
void refreshCurrencyDisplay(const AppLocalizations* catalogue);

// `prefix` followed by the cents as an amount with two decimals; a negative amount has its
// minus in front of the prefix.
QString formatPrice(const QString& prefix, double cents);
QString formatPriceAud(double cents);
QString formatPriceUsd(double cents);

}  // namespace qm
