/*
 * Keeps, in one preference string, which order each store transaction pays, so that an interrupted
 * purchase can go on after a restart. Each call reads the whole object afresh, and a change writes
 * it back whole. The claims are separate and live only in memory, so a restart clears them.
 */
#include "app/commerce/store_purchase_ledger.h"

#include "app/service/key_value_store.h"
#include "common/json.h"

namespace qm {
namespace {

// The stored object maps transaction ids to {"order_id", "promo_code"}; anything unreadable
// counts as no entry.
Json storedEntries(const KeyValueStore& preferences) {
    const auto text = preferences.getString(StorePurchaseLedger::kKey);
    if (!text) return Json::object();
    auto json = parseJson(text->toUtf8());
    return json && json->is_object() ? *json : Json::object();
}

}  // namespace

StorePurchaseLedger::StorePurchaseLedger(KeyValueStore& preferences) : m_preferences(preferences) {}

StorePurchaseLedger& StorePurchaseLedger::shared() {
    static StorePurchaseLedger ledger(KeyValueStore::shared());
    return ledger;
}

std::optional<StorePurchaseLedger::Entry> StorePurchaseLedger::find(const QString& transactionId) const {
    const Json entries = storedEntries(m_preferences);
    const auto found = entries.find(transactionId.toStdString());
    if (found == entries.end() || !found->is_object()) return std::nullopt;
    auto orderId = readText(*found, "order_id");
    auto promo = readOptionalText(*found, "promo_code");
    // `promo` has two levels: the outer one fails on an unreadable value and voids the entry,
    // while an empty inner one is a valid entry without a promo code.
    if (!orderId || orderId->isEmpty() || !promo) return std::nullopt;
    return Entry{*orderId, *promo};
}

QCoro::Task<Result<void>> StorePurchaseLedger::remember(QString transactionId, Entry entry) {
    Json entries = storedEntries(m_preferences);
    Json stored{{"order_id", entry.orderId.toStdString()}};
    if (entry.promoCode) stored["promo_code"] = entry.promoCode->toStdString();
    // An earlier entry for the same transaction is replaced.
    entries[transactionId.toStdString()] = std::move(stored);
    auto writing = m_preferences.setString(kKey, encodeJsonText(entries));
    co_return co_await std::move(writing);
}

QCoro::Task<Result<void>> StorePurchaseLedger::forget(QString transactionId) {
    Json entries = storedEntries(m_preferences);
    // Forgetting an unknown transaction succeeds without writing.
    if (entries.erase(transactionId.toStdString()) == 0) co_return Result<void>();
    // When the last entry goes, the key is removed rather than left holding an empty object.
    auto writing = entries.empty() ? m_preferences.remove(kKey) : m_preferences.setString(kKey, encodeJsonText(entries));
    co_return co_await std::move(writing);
}

// A caller that gets true must call release() when it is done, or the transaction stays blocked
// until restart; one that gets false must not.
bool StorePurchaseLedger::claim(const QString& transactionId) {
    if (m_claimed.contains(transactionId)) return false;
    m_claimed.insert(transactionId);
    return true;
}

void StorePurchaseLedger::release(const QString& transactionId) { m_claimed.remove(transactionId); }

}  // namespace qm
