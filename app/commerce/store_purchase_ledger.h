#pragma once

#include "common/result.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace qm {

class KeyValueStore;

// Which order a store transaction pays for, kept in the preferences from the moment the store
// answers until the service has credited it and the store has finished it, so a purchase
// interrupted on the way is credited to its own order at the next start. In memory it also
// knows which transactions are being sent right now, so no transaction is sent twice at once.
class StorePurchaseLedger {
public:
    struct Entry {
        QString orderId;
        std::optional<QString> promoCode;
        bool operator==(const Entry&) const = default;
    };

    static inline const QString kKey = QStringLiteral("tarbeck.quillmoor.v1.store_purchase_orders");

    explicit StorePurchaseLedger(KeyValueStore& preferences);
    // The ledger of the run, on the app's preferences.
    static StorePurchaseLedger& shared();

    std::optional<Entry> find(const QString& transactionId) const;
    QCoro::Task<Result<void>> remember(QString transactionId, Entry entry);
    QCoro::Task<Result<void>> forget(QString transactionId);

    // False while another sender holds the transaction.
    bool claim(const QString& transactionId);
    void release(const QString& transactionId);

private:
    KeyValueStore& m_preferences;
    QSet<QString> m_claimed;
};

}  // namespace qm
