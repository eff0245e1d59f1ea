/*
 * Reads the service's transaction maps and derives what the wallet shows: direction, signed cents,
 * amount text, icon, label and title. The sign is decided in one place from the amount and the
 * type, and the amount text builds on it. Missing or unusable fields fall back to zero, empty text
 * or a general label, so an incomplete transaction still gets a row.
 */
#include "app/commerce/wallet_rules.h"

#include "app/commerce/product_helper.h"
#include "app/commerce/time_ago_text.h"
#include "app/l10n/app_localizations.h"
#include "common/iso_time.h"
#include "common/json.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

QString textOf(const Json& map, const char* key) { return readText(map, key).value_or(QString()); }

// "amount" made whole, the fraction dropped; 0 when missing, not a number, or too large
// to change its sign (the amount is shown without one).
std::int64_t wholeAmount(const Json& transaction) {
    const auto found = transaction.find("amount");
    if (found == transaction.end()) return 0;
    const auto whole = wholeNumber(*found);
    // The smallest 64-bit value has no positive counterpart, so taking its magnitude later would
    // overflow.
    return whole && *whole != std::numeric_limits<std::int64_t>::min() ? *whole : 0;
}

}  // namespace

std::int64_t timeSinceUtc(std::int64_t utcMs) { return nowUtc() - utcMs; }

QString relativeTimeAgo(const std::optional<QString>& isoText) {
    if (!isoText || isoText->isEmpty()) return {};
    const auto when = parseIsoTime(*isoText);
    // A text that is no ISO time is shown as it came, while a missing or empty one gives an empty
    // text.
    if (!when) return *isoText;
    return timeAgoText(timeSinceUtc(*when));
}

bool isCreditTransaction(const Json& transaction) {
    // A negative amount is money going out, whatever the type says; a debit may come as a
    // positive amount, so only the type makes that one an expense.
    if (wholeAmount(transaction) < 0) return false;
    return textOf(transaction, "type").toLower() != QLatin1String("debit");
}

std::int64_t transactionSignedAmount(const Json& transaction) {
    // The magnitude is taken first so that the sign comes from the direction alone: 500 with type
    // "debit" gives -500, and -500 with type "credit" stays -500.
    const std::int64_t magnitude = std::llabs(wholeAmount(transaction));
    return isCreditTransaction(transaction) ? magnitude : -magnitude;
}

QString unsignedAmountText(std::int64_t cents) {
    // Two decimals at all times: 1234 gives "A$12.34" and -5 gives "A$0.05".
    return QStringLiteral("A$") + QString::number(static_cast<double>(std::llabs(cents)) / 100.0, 'f', 2);
}

QString transactionAmountText(const Json& transaction) {
    const std::int64_t signedCents = transactionSignedAmount(transaction);
    // The sign follows the number, so a zero amount reads "+A$0.00" even for a debit.
    return (signedCents < 0 ? QStringLiteral("-") : QStringLiteral("+")) + unsignedAmountText(signedCents);
}

std::optional<QString> productIdFromReference(const QString& reference) {
    static const QString kProduct = QStringLiteral("product:");
    for (const QString& part : reference.split(QLatin1Char(','))) {
        // The first matching part wins: "order:7,product:abc" gives "abc". The prefix must open
        // the part, and "product:" with nothing after it gives an empty id, not nullopt.
        if (part.startsWith(kProduct)) return part.mid(kProduct.size());
    }
    return std::nullopt;
}

QString transactionReasonLabel(const AppLocalizations& texts, const QString& reason) {
    const QString key = reason.toLower();
    if (key == QLatin1String("purchase")) return texts.purchase();
    if (key == QLatin1String("withdrawal")) return texts.withdraw();
    if (key == QLatin1String("deposit")) return texts.deposit();
    if (key == QLatin1String("commission")) return texts.referralReward();
    if (key == QLatin1String("commission_reversal")) return texts.referralRewardReversed();
    if (key == QLatin1String("promo_cashback")) return texts.promoCashback();
    // An unknown reason is shown in its original case, not the lower-cased key used for comparing.
    return reason;
}

ui::Icon transactionIcon(const QString& reason) {
    using ui::Icon;
    using ui::IconFamily;
    const QString key = reason.toLower();
    if (key == QLatin1String("purchase")) return Icon::fromCodePoint(IconFamily::faSolid, 0xF07A);
    if (key == QLatin1String("withdrawal")) return Icon::fromCodePoint(IconFamily::faSolid, 0xF056);
    if (key == QLatin1String("deposit")) return Icon::fromCodePoint(IconFamily::faSolid, 0xF055);
    if (key == QLatin1String("commission") || key == QLatin1String("commission_reversal")) {
        return Icon::fromCodePoint(IconFamily::faSolid, 0xF06B);
    }
    if (key == QLatin1String("promo_cashback")) return Icon::material(u"card_giftcard");
    return Icon::fromCodePoint(IconFamily::faSolid, 0xF543);
}

QString transactionTitle(const AppLocalizations& texts, const Json& transaction, const Json& products) {
    const QString reason = textOf(transaction, "reason");
    if (reason == QLatin1String("purchase") && transaction.contains("reference")) {
        const auto productId = productIdFromReference(textOf(transaction, "reference"));
        if (productId && products.is_array()) {
            // Looks the referenced product up by its id as text. Without a match, or when the
            // matching product has no name, the title falls through to the plain reason label
            // below.
            for (const Json& product : products) {
                if (!product.is_object() || readId(product, "id").value_or(QString()) != *productId) continue;
                const QString name = textOf(product, "name");
                if (!name.isEmpty()) return texts.purchase() + QStringLiteral(": ") + ProductHelper::getProductName(texts, name);
                break;
            }
        }
    }
    if (reason == QLatin1String("promo_cashback")) return texts.promoCashback();
    return transactionReasonLabel(texts, reason);
}

}  // namespace qm
