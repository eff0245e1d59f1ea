#pragma once

#include "app/commerce/card_brand.h"
#include "platform/toolkit/ui/icon.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class AppLocalizations;

// The payment methods the client knows, in the table's order.
enum class PaymentMethod { balance, card, alipay, wechat, klarna, afterpay, auBecsDebit, link, zip, apple };

struct PaymentMethodEntry {
    PaymentMethod method;
    QString id;  // the wire identifier
    ui::Icon icon;
    QRgb color;
    bool enabled;
};

const QList<PaymentMethodEntry>& paymentMethodTable();
ui::Icon methodIcon(PaymentMethod method);

struct CardBadge {
    QString id;
    ui::Icon icon;
    QRgb color;
};

// Shown while no brand is known: Visa, Mastercard, American Express.
const QList<CardBadge>& defaultCardBadges();

// The brand's logo; the outlined card for UnionPay and an unknown brand.
ui::Icon cardBrandIcon(CardType brand);

// One tile of the method list. The icon colour of Apple Pay follows the theme: none here.
struct MethodTile {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    ui::Icon icon;
    std::optional<QRgb> iconColor;
    QList<CardBadge> badges;
};

// The tiles for an order's methods: Apple Pay alone in the store build; in the direct build
// the order's methods that the tile table knows, in the order's order, never the balance.
QList<MethodTile> methodTiles(const QStringList& orderMethods, bool storeBuild, const AppLocalizations& texts);

}  // namespace qm
