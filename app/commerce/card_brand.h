#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>

namespace qm {

// Card brands in the order the brand table tries them.
enum class CardType { visa, mastercard, amex, discover, jcb, unionpay, unknown };

// "CardType.visa", ...
QString toString(CardType type);

// One row of the brand table. An entry is a plain prefix ("4"), or an inclusive numeric range
// over as many leading digits as its low end has ("2221-2720").
struct CardBrand {
    CardType type;
    QString name;
    QStringList entries;
    QRgb color;
};

// The brand table, in detection order; `unknown` has no row.
const QList<CardBrand>& cardBrands();

// The badge colour of a brand; grey for `unknown`.
QRgb cardBrandColor(CardType type);

// The first row with an entry matching the leading digits of `text` (non-digits ignored).
CardType detectCardBrand(QStringView text);

}  // namespace qm
