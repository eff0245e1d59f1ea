/*
 * Keeps the price prefixes as process-wide strings and formats cents with them.
 * refreshCurrencyDisplay() derives the prefixes from the catalogue's currency texts, and
 * formatPriceAud() and formatPriceUsd() read whatever it wrote last. Before the first refresh, the
 * English defaults set here apply.
 */
#include "app/kit/currency_display.h"

#include "app/l10n/app_localizations.h"

#include <algorithm>
#include <cmath>

namespace qm {

QString audCurrencyText = QStringLiteral("AUD");
QString usdCurrencyText = QStringLiteral("USD");
QString audPricePrefix = QStringLiteral("A$");
QString usdPricePrefix = QStringLiteral("US$");

QString currencyPrefix(const QString& text, const QString& symbol, const QString& defaultCode) {
    const QString trimmed = text.trimmed();
    // A blank text or the default code gives the symbol, so "AUD" becomes "A$", while "AU" becomes
    // "AU " with a separating blank.
    if (!trimmed.isEmpty() && trimmed != defaultCode) return trimmed + QLatin1Char(' ');
    return symbol;
}

void refreshCurrencyDisplay(const AppLocalizations* catalogue) {
    audCurrencyText = catalogue ? catalogue->currencyAud() : QStringLiteral("AUD");
    usdCurrencyText = catalogue ? catalogue->currencyUsd() : QStringLiteral("USD");
    audPricePrefix = currencyPrefix(audCurrencyText, QStringLiteral("A$"), QStringLiteral("AUD"));
    usdPricePrefix = currencyPrefix(usdCurrencyText, QStringLiteral("US$"), QStringLiteral("USD"));
}

QString formatPrice(const QString& prefix, double cents) {
    // The sign is taken off here so it can go before the prefix: -1250 with "A$" gives "-A$12.50",
    // and -0.4 gives "A$0.00".
    const QString amount = QString::number(std::abs(cents) / 100, 'f', 2);
    // The minus goes before the currency; an amount that shows as zero gets none.
    const bool negative = cents < 0 && std::any_of(amount.begin(), amount.end(), [](QChar c) { return c > QLatin1Char('0') && c <= QLatin1Char('9'); });
    return (negative ? QStringLiteral("-") : QString()) + prefix + amount;
}

QString formatPriceAud(double cents) { return formatPrice(audPricePrefix, cents); }

QString formatPriceUsd(double cents) { return formatPrice(usdPricePrefix, cents); }

}  // namespace qm
