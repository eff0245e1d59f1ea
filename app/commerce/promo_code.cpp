/*
 * Filters typed text down to promo code characters and checks whether a whole code has an accepted
 * form.
 */
#include "app/commerce/promo_code.h"

#include <QRegularExpression>

namespace qm {

bool promoPatternMatches(QStringView code) {
    static const QRegularExpression pattern(QStringLiteral("^(?:%1|[A-Z0-9]{%2})$").arg(QLatin1String(kSamplePromoCode)).arg(kPromoCodeLength));
    return pattern.match(code).hasMatch();
}

QString promoFieldText(QStringView edited) {
    QString kept;
    for (const QChar c : edited) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) kept.append(c.toUpper());
        // Stops at the eighth kept character, not the eighth typed: "ab-cd 12345" becomes
        // "ABCD1234".
        if (kept.size() == kPromoCodeLength) break;
    }
    return kept;
}

}  // namespace qm
