#pragma once

#include "common/clock.h"
#include "common/result.h"
#include "platform/storekit/catalogue.h"
#include "platform/storekit/product.h"
#include "platform/storekit/purchase_result.h"
#include "platform/storekit/transaction_ledger.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <map>

namespace qm::storekit {

// The platform store: products looked up by identifier, purchases whose outcome the catalogue
// scripts, and transactions that stay unfinished until the app finishes them. A pending
// purchase that is approved later arrives through transactionUpdated(). The catalogue is read
// again on every request, so a running app follows edits of it.
class Store : public QObject {
    Q_OBJECT
public:
    // Catalogue from the build setting "storekit_catalogue_file"; transactions in
    // "transactions.json" under $QM_STOREKIT_STATE, else $XDG_STATE_HOME/quillmoor/storekit.
    static Store& shared();
    Store(QString cataloguePath, QString ledgerPath, Clock& clock = Clock::instance(), QObject* parent = nullptr);

    // The known products among `ids`, in catalogue order; an error when the store cannot be reached.
    QCoro::Task<Result<QList<Product>>> products(QStringList ids);
    QCoro::Task<Result<PurchaseResult>> purchase(Product product);
    QCoro::Task<Result<void>> finish(std::uint64_t transactionId);
    QList<VerificationResult> unfinishedTransactions() const { return m_ledger.unfinished(); }

Q_SIGNALS:
    void transactionUpdated(const qm::storekit::VerificationResult& result);

private:
    Result<Catalogue> reachableCatalogue() const;
    void scheduleApproval(const Transaction& transaction, std::int64_t approveAtMs);
    void approve(std::uint64_t transactionId);

    QString m_cataloguePath;
    TransactionLedger m_ledger;
    Clock& m_clock;
    std::map<std::uint64_t, Timer> m_approvals;
};

}  // namespace qm::storekit
