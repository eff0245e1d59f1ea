#pragma once

#include "common/result.h"
#include "platform/storekit/transaction.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm::storekit {

// The store's record of transactions, kept in one JSON file (mode 0600 in a 0700 folder) and
// rewritten atomically on every change, so an unfinished transaction survives a crash of the
// app. A transaction is pending (waiting for approval), unfinished, or finished.
class TransactionLedger {
public:
    struct Pending {
        Transaction transaction;
        std::optional<std::int64_t> approveAtMs;  // never approved without one
    };

    explicit TransactionLedger(QString filePath);

    // A missing file is an empty ledger.
    Result<void> load();

    Result<VerificationResult> recordCompleted(const QString& productId, std::int64_t nowMs, std::optional<QString> verificationError);
    Result<Transaction> recordPending(const QString& productId, std::int64_t nowMs, std::optional<std::int64_t> approveAtMs);
    // The approved transaction, now unfinished; NotFound unless it was pending.
    Result<VerificationResult> approve(std::uint64_t id);
    // Finishing a finished transaction again is fine; NotFound for an id never recorded or
    // still pending.
    Result<void> finish(std::uint64_t id);

    QList<VerificationResult> unfinished() const;
    QList<Pending> pending() const;

    enum class State { Pending, Unfinished, Finished };
    struct Entry {
        VerificationResult result;
        State state = State::Unfinished;
        std::optional<std::int64_t> approveAtMs;
    };
    // What a ledger file holds.
    struct Stored {
        std::uint64_t nextId = 0;
        QList<Entry> entries;
    };
    // The ledger in `json`; an entry that does not read is skipped and logged. An error when
    // the bytes are not a ledger. `name` is the file as messages name it.
    static Result<Stored> readStored(QByteArrayView json, const QString& name);

private:
    // A stored entry; an error when any of its values is missing or of the wrong kind.
    static Result<Entry> entryFrom(const nlohmann::ordered_json& item);
    Entry* find(std::uint64_t id);
    Result<void> persist() const;
    Result<void> commit(QList<Entry> before, std::uint64_t nextIdBefore);

    QString m_file;
    QList<Entry> m_entries;
    std::uint64_t m_nextId = 1'000'000'001;
};

}  // namespace qm::storekit
