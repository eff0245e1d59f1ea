/*
 * Answers product and purchase requests from the scripted catalogue and records the resulting
 * transactions in the ledger. Each products() or purchase() call first reads the catalogue through
 * reachableCatalogue(). A completed purchase is returned at once, whereas a pending one is stored
 * and, if it has an approval time, given a timer that leads to approve() and the
 * transactionUpdated() signal. The constructor sets these timers again from the ledger, so
 * approvals carry over a restart.
 */
#include "platform/storekit/store.h"

#include "common/build_settings.h"
#include "common/log.h"
#include "platform/storekit/catalogue.h"

#include <QCoreApplication>
#include <QDir>

namespace qm::storekit {

namespace {

const Logger kLog(QStringLiteral("[StoreKit] "));

// An empty variable counts as unset. With neither set, the file is
// ~/.local/state/quillmoor/storekit/transactions.json.
QString defaultLedgerPath() {
    QString folder = qEnvironmentVariable("QM_STOREKIT_STATE");
    if (folder.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_STATE_HOME");
        if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
        folder = base + QStringLiteral("/quillmoor/storekit");
    }
    return folder + QStringLiteral("/transactions.json");
}

}  // namespace

Store& Store::shared() {
    // Created on first use with the application object as its parent, so the first call belongs
    // after that object has been created.
    static auto* store = new Store(buildSettings().storekitCatalogueFile, defaultLedgerPath(), Clock::instance(), QCoreApplication::instance());
    return *store;
}

Store::Store(QString cataloguePath, QString ledgerPath, Clock& clock, QObject* parent)
    : QObject(parent), m_cataloguePath(std::move(cataloguePath)), m_ledger(std::move(ledgerPath)), m_clock(clock) {
    if (auto loaded = m_ledger.load(); !loaded) kLog.error(QStringLiteral("transactions not loaded: ") + loaded.error().message);
    // Pending purchases without an approval time get no timer and just stay pending.
    for (const auto& pending : m_ledger.pending()) {
        if (pending.approveAtMs) scheduleApproval(pending.transaction, *pending.approveAtMs);
    }
}

// A catalogue that cannot be read looks to the caller just like one marked unreachable; the actual
// cause goes to the log only.
Result<Catalogue> Store::reachableCatalogue() const {
    auto catalogue = readCatalogue(m_cataloguePath);
    if (!catalogue) {
        kLog.error(catalogue.error().message);
        return Error::network(QStringLiteral("The store cannot be reached"));
    }
    if (!catalogue->reachable) return Error::network(QStringLiteral("The store cannot be reached"));
    return catalogue;
}

QCoro::Task<Result<QList<Product>>> Store::products(QStringList ids) {
    auto catalogue = reachableCatalogue();
    if (!catalogue) co_return catalogue.error();
    QList<Product> found;
    // Ids the catalogue lacks are left out without an error, and asking for an id twice does not
    // repeat its product.
    for (const auto& entry : catalogue->entries) {
        if (ids.contains(entry.product.id)) found.append(entry.product);
    }
    co_return found;
}

QCoro::Task<Result<PurchaseResult>> Store::purchase(Product product) {
    auto catalogue = reachableCatalogue();
    if (!catalogue) co_return catalogue.error();
    // Points into the local catalogue, which must stay in scope for as long as the entry and its
    // script are used.
    const CatalogueEntry* entry = catalogue->find(product.id);
    if (!entry) co_return Error::notFound(QStringLiteral("The product is no longer available"));
    const PurchaseScript& script = entry->purchase;
    const std::int64_t now = m_clock.nowUtcMs();
    using Outcome = PurchaseScript::Outcome;
    switch (script.outcome) {
    case Outcome::Success:
    // An unverified purchase is recorded and reported as a Success too. Only the verification
    // error sets it apart, so callers have to check isVerified().
    case Outcome::Unverified: {
        std::optional<QString> verificationError;
        if (script.outcome == Outcome::Unverified)
            verificationError = script.message.isEmpty() ? QStringLiteral("The transaction's signature is not valid") : script.message;
        auto recorded = m_ledger.recordCompleted(product.id, now, std::move(verificationError));
        if (!recorded) co_return recorded.error();
        co_return PurchaseResult{PurchaseResult::Kind::Success, *recorded};
    }
    case Outcome::Pending: {
        std::optional<std::int64_t> approveAt;
        if (script.approveAfterMs) approveAt = now + *script.approveAfterMs;
        auto recorded = m_ledger.recordPending(product.id, now, approveAt);
        if (!recorded) co_return recorded.error();
        // The timer is set only after the ledger has stored the purchase, since approve() looks
        // the id up there.
        if (approveAt) scheduleApproval(*recorded, *approveAt);
        co_return PurchaseResult{PurchaseResult::Kind::Pending, std::nullopt};
    }
    case Outcome::UserCancelled: co_return PurchaseResult{PurchaseResult::Kind::UserCancelled, std::nullopt};
    case Outcome::Unknown: co_return PurchaseResult{PurchaseResult::Kind::Unknown, std::nullopt};
    // Leaves the switch for the error return below it.
    case Outcome::Error: break;
    }
    co_return Error::other(script.message.isEmpty() ? QStringLiteral("The purchase failed") : script.message);
}

QCoro::Task<Result<void>> Store::finish(std::uint64_t transactionId) { co_return m_ledger.finish(transactionId); }

// The stored time is absolute, the timer's delay relative. A purchase at 1000 with a delay of 5000
// is due at 6000: after a restart at 4000 it waits 2000 more, and after one at 9000 the delay is 0
// rather than negative.
void Store::scheduleApproval(const Transaction& transaction, std::int64_t approveAtMs) {
    const Millis delay(std::max<std::int64_t>(0, approveAtMs - m_clock.nowUtcMs()));
    m_approvals[transaction.id] = m_clock.singleShot(delay, [this, id = transaction.id] { approve(id); });
}

// The id is passed by value because the erase removes the timer whose callback led here. The
// signal is sent only once the ledger has stored the approval.
void Store::approve(std::uint64_t transactionId) {
    m_approvals.erase(transactionId);
    auto approved = m_ledger.approve(transactionId);
    if (!approved) {
        kLog.error(QStringLiteral("approval of a pending purchase not recorded: ") + approved.error().message);
        return;
    }
    Q_EMIT transactionUpdated(*approved);
}

}  // namespace qm::storekit
