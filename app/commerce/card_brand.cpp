/*
 * Finds a card's brand by trying its leading digits against a fixed table, row by row. The same
 * table supplies the badge colours, with a separate fallback for a type that has no row.
 */
#include "app/commerce/card_brand.h"

#include "app/commerce/card_entry_rules.h"
#include "app/kit/palettes.h"

namespace qm {
namespace {

bool entryMatches(const QString& entry, const QString& digits) {
    const qsizetype dash = entry.indexOf(u'-');
    if (dash < 0) return digits.startsWith(entry);
    const QString low = entry.left(dash);
    bool lowOk = false;
    bool highOk = false;
    const qint64 lowEnd = low.toLongLong(&lowOk);
    const qint64 highEnd = entry.mid(dash + 1).toLongLong(&highOk);
    // A range needs as many digits as its low end before it can match: "352" is no JCB number yet,
    // while "3528" is.
    if (!lowOk || !highOk || digits.size() < low.size()) return false;
    const qint64 leading = digits.left(low.size()).toLongLong();
    return leading >= lowEnd && leading <= highEnd;
}

}  // namespace

QString toString(CardType type) {
    // Indexed by the enum's value, so the names must stay in the order of CardType, and a new type
    // needs its name at the same place.
    static const char* const names[] = {"visa", "mastercard", "amex", "discover", "jcb", "unionpay", "unknown"};
    return QStringLiteral("CardType.") + QLatin1String(names[static_cast<int>(type)]);
}

const QList<CardBrand>& cardBrands() {
    static const QList<CardBrand> table{
        {CardType::visa, QStringLiteral("Visa"), {QStringLiteral("4")}, palette::cardBrand::visa},
        {CardType::mastercard, QStringLiteral("Mastercard"),
         {QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("53"), QStringLiteral("54"), QStringLiteral("55"),
          QStringLiteral("2221-2720")},
         palette::cardBrand::mastercard},
        {CardType::amex, QStringLiteral("American Express"), {QStringLiteral("34"), QStringLiteral("37")}, palette::cardBrand::amex},
        {CardType::discover, QStringLiteral("Discover"),
         {QStringLiteral("6011"), QStringLiteral("622126-622925"), QStringLiteral("644-649"), QStringLiteral("65")},
         palette::cardBrand::discover},
        {CardType::jcb, QStringLiteral("JCB"), {QStringLiteral("3528-3589")}, palette::cardBrand::jcb},
        {CardType::unionpay, QStringLiteral("UnionPay"), {QStringLiteral("62")}, palette::cardBrand::unionpay},
    };
    return table;
}

QRgb cardBrandColor(CardType type) {
    for (const CardBrand& brand : cardBrands()) {
        if (brand.type == type) return brand.color;
    }
    return palette::cardBrand::unknown;
}

CardType detectCardBrand(QStringView text) {
    const QString digits = digitsOf(text);
    if (digits.isEmpty()) return CardType::unknown;
    // The first match wins, so the order of the rows matters. "62212" is too short for Discover's
    // six-digit range and falls to UnionPay's "62"; one more digit, "622126", makes it Discover.
    for (const CardBrand& brand : cardBrands()) {
        for (const QString& entry : brand.entries) {
            if (entryMatches(entry, digits)) return brand.type;
        }
    }
    return CardType::unknown;
}

}  // namespace qm
