/*
 * Converts orders, wallets, transaction pages and withdrawal requests between JSON and plain
 * structs. The readers pass checked fields through one model::Reading and ask it once, after the
 * last field, whether a read failed, so a caller gets a complete struct or an error. Fields read
 * without r.take are lenient and cannot fail the whole. The writers use the same key names as the
 * readers.
 */
#include "app/service/commerce_models.h"

#include "app/service/model_json.h"
#include "common/iso_time.h"

namespace qm {

using model::str;

Result<Order> Order::fromJson(const Json& json) {
    model::Reading r;
    Order order;
    order.id = model::anyText(json, "id");
    order.productId = model::anyText(json, "product_id");
    order.amount = r.take(readInt(json, "amount", 1));
    order.status = model::anyText(json, "status", QStringLiteral("pending"));
    // A missing or non-array "payment_methods" leaves the list empty instead of failing the order.
    if (const auto methods = json.find("payment_methods"); methods != json.end() && methods->is_array()) {
        for (const auto& method : *methods) order.paymentMethods << model::textForm(method);
    }
    order.pk = model::optionalAnyText(json, "pk");
    order.createdAt = parseIsoTimeOrNull(model::anyText(json, "created_at"));
    order.updatedAt = parseIsoTimeOrNull(model::anyText(json, "updated_at"));
    if (!r.ok()) return r.error();
    return order;
}

Json Order::toJson() const {
    Json json{{"id", str(id)},
              {"product_id", str(productId)},
              {"amount", amount},
              {"status", str(status)},
              {"payment_methods", model::textList(paymentMethods)}};
    // The optional fields are left out when unset, whereas Wallet::toJson writes an explicit null
    // for its missing time.
    if (pk) json["pk"] = str(*pk);
    if (createdAt) json["created_at"] = model::isoText(*createdAt);
    if (updatedAt) json["updated_at"] = model::isoText(*updatedAt);
    return json;
}

QString Order::toString() const {
    // This form of arg fills the markers in a single pass, so an id that itself contains "%2" is
    // printed as it stands.
    return QStringLiteral("Order(id: %1, productId: %2, amount: %3, status: %4)").arg(id, productId, QString::number(amount), status);
}

Json orderCreateRequest(const QString& productId, std::int64_t amount) {
    return Json{{"product_id", str(productId)}, {"amount", amount}};
}

Result<Wallet> Wallet::fromJson(const Json& json) {
    model::Reading r;
    Wallet wallet;
    wallet.id = r.take(model::requiredText(json, "id"));
    wallet.balance = r.take(readInt(json, "balance"));
    // The first key holding an integer wins, so with "clearing_balance" 300 and "held_balance" 500
    // the result is 300. A null or text under the first key falls through to the second, and
    // without an integer under either the held balance stays 0.
    for (const char* key : {"clearing_balance", "held_balance"}) {
        const auto held = json.find(key);
        if (held != json.end() && held->is_number_integer()) {
            wallet.heldBalance = held->get<std::int64_t>();
            break;
        }
    }
    // The balance read above is the default here, so it has to be read first.
    wallet.availableBalance = r.take(readInt(json, "available_balance", wallet.balance));
    wallet.nextAvailableAt = parseIsoTimeOrNull(model::anyText(json, "next_available_at"));
    wallet.currency = r.take(model::requiredText(json, "currency"));
    wallet.status = r.take(model::requiredText(json, "status"));
    if (!r.ok()) return r.error();
    return wallet;
}

Json Wallet::toJson() const {
    return Json{{"id", str(id)},
                {"balance", balance},
                {"held_balance", heldBalance},
                {"clearing_balance", heldBalance},
                {"available_balance", availableBalance},
                {"next_available_at", nextAvailableAt ? Json(model::isoText(*nextAvailableAt)) : Json(nullptr)},
                {"currency", str(currency)},
                {"status", str(status)}};
}

Result<WalletTransactionsPage> WalletTransactionsPage::fromJson(const Json& json) {
    model::Reading r;
    WalletTransactionsPage page;
    page.walletId = r.take(model::requiredText(json, "wallet_id"));
    page.balance = r.take(readInt(json, "balance"));
    page.currency = r.take(model::requiredText(json, "currency"));
    // When no list comes back, the page keeps the empty array it starts with, so toJson still
    // writes an array.
    if (auto list = r.take(readOptionalArray(json, "transactions"))) page.transactions = *list;
    if (!r.ok()) return r.error();
    return page;
}

Json WalletTransactionsPage::toJson() const {
    return Json{{"wallet_id", str(walletId)}, {"balance", balance}, {"currency", str(currency)}, {"transactions", transactions}};
}

Json WithdrawalRequest::toJson() const {
    return Json{{"name", str(name)}, {"account", str(account)}, {"address", str(address)},
                {"city", str(city)}, {"post", str(post)},       {"target_currency", str(targetCurrency)}};
}

}  // namespace qm
