/*
 * Holds the fixed facts about payment methods and turns an order's method identifiers into tiles
 * ready to draw. The table is the base: the icon lookup and part of the tiles take their icon and
 * colour from it through an index made of the enum's value. The card, Alipay and WeChat tiles are
 * written out in place, so a change to their table rows does not reach them. Both static lists are
 * built on first use and handed out by reference for the rest of the run.
 */
#include "app/commerce/payment_method.h"

#include "app/kit/palettes.h"
#include "app/l10n/app_localizations.h"

namespace qm {
namespace {

using ui::Icon;
using ui::IconFamily;

Icon brand(const char16_t* name) { return Icon::fontAwesome(IconFamily::faBrands, name); }
Icon outlinedCard() { return Icon::fontAwesome(IconFamily::faRegular, u"credit-card"); }

// The enum's value is used directly as the row number: klarna is 4 and reads row 4, counting from
// zero. The rows must therefore stay in the enum's order, and a new method needs its row at the
// same position.
const PaymentMethodEntry& entryOf(PaymentMethod method) {
    return paymentMethodTable()[static_cast<int>(method)];
}

// Takes icon and colour from the method's row and leaves the badges empty. The title and subtitle
// come from the caller because the table holds no texts.
MethodTile tableTile(const QString& id, const QString& title, const QString& subtitle, PaymentMethod method) {
    const PaymentMethodEntry& entry = entryOf(method);
    return MethodTile{id, title, subtitle, entry.icon, entry.color, {}};
}

}  // namespace

const QList<PaymentMethodEntry>& paymentMethodTable() {
    // The row order is part of the lookup in entryOf(), so moving a row would give methods each
    // other's icon and colour.
    static const QList<PaymentMethodEntry> table{
        {PaymentMethod::balance, QStringLiteral("balance"), Icon::material(u"account_balance_wallet"), palette::paymentMethod::balance, true},
        {PaymentMethod::card, QStringLiteral("card"), outlinedCard(), palette::paymentMethod::card, true},
        {PaymentMethod::alipay, QStringLiteral("alipay"), brand(u"alipay"), palette::paymentMethod::alipay, true},
        {PaymentMethod::wechat, QStringLiteral("wechat_pay"), brand(u"weixin"), palette::paymentMethod::wechat, true},
        {PaymentMethod::klarna, QStringLiteral("klarna"), Icon::fontAwesome(IconFamily::faSolid, u"k"), palette::paymentMethod::klarna, true},
        {PaymentMethod::afterpay, QStringLiteral("afterpay_clearpay"), Icon::fontAwesome(IconFamily::faSolid, u"a"), palette::paymentMethod::afterpay, true},
        {PaymentMethod::auBecsDebit, QStringLiteral("au_becs_debit"), Icon::material(u"account_balance"), palette::paymentMethod::auBecsDebit, true},
        {PaymentMethod::link, QStringLiteral("link"), Icon::material(u"link"), palette::paymentMethod::link, true},
        {PaymentMethod::zip, QStringLiteral("zip"), Icon::fontAwesome(IconFamily::faSolid, u"z"), palette::paymentMethod::zip, true},
        {PaymentMethod::apple, QStringLiteral("apple"), brand(u"cc-apple-pay"), palette::paymentMethod::apple, true},
    };
    return table;
}

ui::Icon methodIcon(PaymentMethod method) { return entryOf(method).icon; }

const QList<CardBadge>& defaultCardBadges() {
    static const QList<CardBadge> badges{
        {QStringLiteral("visa"), brand(u"cc-visa"), palette::cardBrand::visa},
        {QStringLiteral("mastercard"), brand(u"cc-mastercard"), palette::cardBrand::mastercard},
        {QStringLiteral("amex"), brand(u"cc-amex"), palette::cardBrand::amex},
    };
    return badges;
}

ui::Icon cardBrandIcon(CardType type) {
    switch (type) {
    case CardType::visa: return brand(u"cc-visa");
    case CardType::mastercard: return brand(u"cc-mastercard");
    case CardType::amex: return brand(u"cc-amex");
    case CardType::discover: return brand(u"cc-discover");
    case CardType::jcb: return brand(u"cc-jcb");
    // Listed by name rather than left to a default case, so a compiler that warns about unhandled
    // enum values can point here when a card type is added.
    case CardType::unionpay:
    case CardType::unknown: break;
    }
    return outlinedCard();
}

// Tiles keep the order's sequence, and an identifier that appears twice gives two tiles. The
// identifiers are compared exactly, including case.
QList<MethodTile> methodTiles(const QStringList& orderMethods, bool storeBuild, const AppLocalizations& texts) {
    QList<MethodTile> tiles;
    // The store build returns before the order's methods are looked at, so the Apple tile appears
    // even for an empty list. Its colour stays unset, which tells the view to fill in the theme's.
    if (storeBuild) {
        // "Apple Pay" and the other titles in quotes below read the same in every language.
        tiles.push_back({QStringLiteral("apple"), QStringLiteral("Apple Pay"), texts.payWithAppleIap(), methodIcon(PaymentMethod::apple),
                         std::nullopt, {}});
        return tiles;
    }
    // An identifier without a branch adds nothing: "card", "balance", "zip" gives two tiles, card
    // and zip. An order with no known method gives an empty list.
    for (const QString& id : orderMethods) {
        if (id == QLatin1String("card")) {
            // The blue here is the accent colour, not the colour of the card's table row, and this
            // is the one tile that carries badges.
            tiles.push_back({id, texts.creditCard(), std::nullopt, outlinedCard(), palette::accent::blue, defaultCardBadges()});
        } else if (id == QLatin1String("alipay")) {
            tiles.push_back({id, texts.alipay(), std::nullopt, brand(u"alipay"), palette::paymentMethod::alipay, {}});
        } else if (id == QLatin1String("wechat_pay")) {
            tiles.push_back({id, texts.wechatPay(), std::nullopt, brand(u"weixin"), palette::paymentMethod::wechat, {}});
        } else if (id == QLatin1String("klarna")) {
            tiles.push_back(tableTile(id, QStringLiteral("Klarna"), texts.payLaterInFour(), PaymentMethod::klarna));
        } else if (id == QLatin1String("afterpay_clearpay")) {
            tiles.push_back(tableTile(id, QStringLiteral("Afterpay"), texts.payInFour(), PaymentMethod::afterpay));
        } else if (id == QLatin1String("au_becs_debit")) {
            tiles.push_back(tableTile(id, QStringLiteral("AU Bank Debit"), texts.auDirectDebitDesc(), PaymentMethod::auBecsDebit));
        } else if (id == QLatin1String("link")) {
            tiles.push_back(tableTile(id, QStringLiteral("Link"), texts.stripeCheckoutDesc(), PaymentMethod::link));
        } else if (id == QLatin1String("zip")) {
            tiles.push_back(tableTile(id, QStringLiteral("Zip"), texts.buyNowPayLater(), PaymentMethod::zip));
        }
    }
    return tiles;
}

}  // namespace qm
