/*
 * Formats cents behind a currency prefix; a null `texts` counts as no name, so 1250 gives
 * "A$12.50" and -500 gives "A$-5.00".
 */
#include "app/community/referral_price.h"

#include "app/l10n/app_localizations.h"

namespace qm {

QString referralPriceText(const AppLocalizations* texts, double cents) {
    const QString name = texts ? texts->currencyAud().trimmed() : QString();
    const QString prefix = !name.isEmpty() && name != QLatin1String("AUD") ? name + QLatin1Char(' ') : QStringLiteral("A$");
    return prefix + QString::number(cents / 100.0, 'f', 2);
}

}  // namespace qm
