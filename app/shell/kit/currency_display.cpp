/*
 * Formats amounts in cents as price text, using prefixes held in globals that
 * refreshCurrencyDisplay derives from the catalogue.
 */
#include "app/shell/kit/currency_display.h"

#include "app/l10n/app_localizations.h"

namespace qm {

QString audCurrencyText = QStringLiteral("AUD");
QString usdCurrencyText = QStringLiteral("USD");
QString audPricePrefix = QStringLiteral("A$");
QString usdPricePrefix = QStringLiteral("US$");

// A translated name replaces the symbol: " Dollar " gives "Dollar ", while "AUD" or blank text
// gives "A$".
QString currencyPrefix(const QString& text, const QString& symbol, const QString& defaultCode) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && trimmed != defaultCode) return trimmed + QLatin1Char(' ');
    return symbol;
}

// The texts are set first because the prefixes are computed from them; a null catalogue restores
// the defaults.
void refreshCurrencyDisplay(const AppLocalizations* catalogue) {
    audCurrencyText = catalogue ? catalogue->currencyAud() : QStringLiteral("AUD");
    usdCurrencyText = catalogue ? catalogue->currencyUsd() : QStringLiteral("USD");
    audPricePrefix = currencyPrefix(audCurrencyText, QStringLiteral("A$"), QStringLiteral("AUD"));
    usdPricePrefix = currencyPrefix(usdCurrencyText, QStringLiteral("US$"), QStringLiteral("USD"));
}

// With the prefix "A$", 1999 cents become "A$19.99".
QString formatPrice(const QString& prefix, double cents) { return prefix + QString::number(cents / 100, 'f', 2); }

QString formatPriceAud(double cents) { return formatPrice(audPricePrefix, cents); }

QString formatPriceUsd(double cents) { return formatPrice(usdPricePrefix, cents); }

}  // namespace qm
