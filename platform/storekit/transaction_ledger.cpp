/*
 * Keeps the store's transactions in memory and mirrors them in a JSON file. An entry starts as
 * pending or unfinished; approve() moves it from pending to unfinished, and finish() from
 * unfinished to finished. Each change follows the same path: copy the old state, alter the
 * entries, then call commit(), which writes the whole file through persist() or puts the copy
 * back. load() fills the memory from the file and should come before the first change, because
 * every write replaces the file's full contents.
 */
#include "platform/storekit/transaction_ledger.h"

#include "common/json.h"
#include "common/log.h"
#include "platform/foundation/private_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <utility>

namespace qm::storekit {

namespace {

// The position of a name is the numeric value of its State, in reading and in writing: "finished"
// at index 2 becomes State(2) and back. The order here must therefore match the enum.
constexpr std::array kStates{"pending", "unfinished", "finished"};

const Logger kLog(QStringLiteral("[StoreKit] "));

Error unknownTransaction(std::uint64_t id) { return Error::notFound(QStringLiteral("Transaction not found: %1").arg(id)); }

}  // namespace

// Builds an entry from one stored item, or tells why it cannot. The id has to be a non-negative
// whole number and the state a known name; the remaining fields are checked for their type by the
// read helpers.
Result<TransactionLedger::Entry> TransactionLedger::entryFrom(const Json& item) {
    // An item that is not an object yields end(), so the check below rejects it together with
    // objects lacking an id.
    const auto id = item.is_object() ? item.find("id") : item.end();
    if (id == item.end() || !id->is_number_unsigned()) return Error::format(QStringLiteral("no transaction id"));
    const auto stateText = readText(item, "state");
    if (!stateText) return stateText.error();
    const auto state = std::find(kStates.begin(), kStates.end(), stateText->toStdString());
    if (state == kStates.end()) return Error::format(QStringLiteral("unknown state ") + *stateText);
    const auto productId = readText(item, "productId");
    if (!productId) return productId.error();
    const auto purchaseDate = readInt(item, "purchaseDateMs", 0);
    if (!purchaseDate) return purchaseDate.error();
    const auto verificationError = readOptionalText(item, "verificationError");
    if (!verificationError) return verificationError.error();
    const auto approveAt = readOptionalInt(item, "approveAtMs");
    if (!approveAt) return approveAt.error();
    Entry entry;
    entry.result.transaction = {id->get<std::uint64_t>(), *productId, *purchaseDate};
    entry.result.verificationError = *verificationError;
    entry.state = State(state - kStates.begin());
    if (*approveAt) entry.approveAtMs = **approveAt;
    return entry;
}

TransactionLedger::TransactionLedger(QString filePath) : m_file(std::move(filePath)) {}

Result<void> TransactionLedger::load() {
    QFile file(m_file);
    // No file yet is the normal first start: the ledger stays empty and load() succeeds.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) return Error::io(QStringLiteral("cannot read %1").arg(m_file));
    auto stored = readStored(file.readAll(), m_file);
    if (!stored) return stored.error();
    // Memory is replaced only after the whole file has been read, so a failed load leaves entries
    // and counter as they were.
    m_entries = std::move(stored->entries);
    m_nextId = stored->nextId;
    return {};
}

// A bad root, counter or list fails the whole file, while a single malformed transaction is logged
// and skipped so that the others survive. A missing list counts as empty. As an example of the
// counter rule, a stored nextId of 5 beside a listed id 7 gives 8.
Result<TransactionLedger::Stored> TransactionLedger::readStored(QByteArrayView json, const QString& name) {
    auto document = parseJson(json);
    if (!document) return document.error();
    const Json& root = *document;
    if (!root.is_object() || !root.contains("nextId") || !root["nextId"].is_number_unsigned())
        return Error::format(QStringLiteral("%1 is not a transaction ledger").arg(name));
    const auto list = readOptionalArray(root, "transactions");
    if (!list) return Error::format(QStringLiteral("%1 is not a transaction ledger").arg(name));
    Stored stored;
    stored.nextId = root["nextId"].get<std::uint64_t>();
    for (const auto& item : list->value_or(Json::array())) {
        auto entry = entryFrom(item);
        if (!entry) {
            kLog.warning(QStringLiteral("skipped a malformed transaction in %1: %2").arg(name, entry.error().message));
            continue;
        }
        // A damaged file can hold a counter at or below an id it lists: never hand an id out twice.
        stored.nextId = std::max(stored.nextId, entry->result.transaction.id + 1);
        stored.entries.append(*std::move(entry));
    }
    return stored;
}

// Writes all entries and the counter anew each time. The optional fields are left out when unset,
// and entryFrom() reads their absence back as unset.
Result<void> TransactionLedger::persist() const {
    Json list = Json::array();
    for (const auto& entry : m_entries) {
        const Transaction& transaction = entry.result.transaction;
        Json item{{"id", transaction.id},
                  {"productId", transaction.productId.toStdString()},
                  {"purchaseDateMs", transaction.purchaseDateMs},
                  {"state", kStates[std::size_t(entry.state)]}};
        if (entry.result.verificationError) item["verificationError"] = entry.result.verificationError->toStdString();
        if (entry.approveAtMs) item["approveAtMs"] = *entry.approveAtMs;
        list.push_back(std::move(item));
    }
    if (!foundation::makePrivateFolder(QFileInfo(m_file).absolutePath()))
        return Error::io(QStringLiteral("cannot use the folder of %1").arg(m_file));
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed
    // write leaves the previous ledger in place.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly)) return Error::io(QStringLiteral("cannot write %1").arg(m_file));
    // Set before any data is written, so the contents are readable by the owner alone from the
    // start.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(encodeJson(Json{{"nextId", m_nextId}, {"transactions", std::move(list)}}));
    // The result of write() needs no check of its own, because commit() also fails if an earlier
    // write did.
    if (!file.commit()) return Error::io(QStringLiteral("cannot write %1").arg(m_file));
    return {};
}

// Keeps memory and file alike: a change that cannot be written is undone.
Result<void> TransactionLedger::commit(QList<Entry> before, std::uint64_t nextIdBefore) {
    auto written = persist();
    if (!written) {
        m_entries = std::move(before);
        m_nextId = nextIdBefore;
    }
    return written;
}

// The pointer leads into m_entries and goes stale once the list is replaced or grows, as it does
// when commit() rolls back.
TransactionLedger::Entry* TransactionLedger::find(std::uint64_t id) {
    for (auto& entry : m_entries) {
        if (entry.result.transaction.id == id) return &entry;
    }
    return nullptr;
}

Result<VerificationResult> TransactionLedger::recordCompleted(const QString& productId, std::int64_t nowMs,
                                                              std::optional<QString> verificationError) {
    auto before = m_entries;
    const auto nextIdBefore = m_nextId;
    // Takes the id and advances the counter in one step: with m_nextId at 4 the transaction gets 4
    // and the counter becomes 5. If the write fails, commit() sets it back to 4 and the id is free
    // again.
    Entry entry{{{m_nextId++, productId, nowMs}, std::move(verificationError)}, State::Unfinished, std::nullopt};
    m_entries.append(entry);
    if (auto written = commit(std::move(before), nextIdBefore); !written) return written.error();
    // The local entry was copied into the list, so it can still be read here whatever commit() did
    // to the list.
    return entry.result;
}

Result<Transaction> TransactionLedger::recordPending(const QString& productId, std::int64_t nowMs, std::optional<std::int64_t> approveAtMs) {
    auto before = m_entries;
    const auto nextIdBefore = m_nextId;
    // A pending entry carries no verification error, so once approved it counts as verified.
    Entry entry{{{m_nextId++, productId, nowMs}, std::nullopt}, State::Pending, approveAtMs};
    m_entries.append(entry);
    if (auto written = commit(std::move(before), nextIdBefore); !written) return written.error();
    return entry.result.transaction;
}

Result<VerificationResult> TransactionLedger::approve(std::uint64_t id) {
    // This copy must be made before find(). QList copies share their data until one is accessed
    // for writing, which find() does; a copy made afterwards would share the entry changed below,
    // and the rollback would restore nothing.
    auto before = m_entries;
    Entry* entry = find(id);
    // Only a pending entry can be approved, so a second approval of the same id is reported as not
    // found.
    if (!entry || entry->state != State::Pending) return unknownTransaction(id);
    entry->state = State::Unfinished;
    entry->approveAtMs.reset();
    // Copied out before commit(), which may replace the list that `entry` points into.
    const VerificationResult approved = entry->result;
    if (auto written = commit(std::move(before), m_nextId); !written) return written.error();
    return approved;
}

Result<void> TransactionLedger::finish(std::uint64_t id) {
    auto before = m_entries;
    Entry* entry = find(id);
    // A pending purchase is treated as unknown, since it cannot be finished before it is approved.
    if (!entry || entry->state == State::Pending) return unknownTransaction(id);
    // Finishing twice succeeds without writing the file again. Finished entries stay in the
    // ledger.
    if (entry->state == State::Finished) return {};
    entry->state = State::Finished;
    return commit(std::move(before), m_nextId);
}

QList<VerificationResult> TransactionLedger::unfinished() const {
    QList<VerificationResult> list;
    for (const auto& entry : m_entries) {
        if (entry.state == State::Unfinished) list.append(entry.result);
    }
    return list;
}

QList<TransactionLedger::Pending> TransactionLedger::pending() const {
    QList<Pending> list;
    for (const auto& entry : m_entries) {
        // The approval time may be unset; the caller decides whether to schedule anything for it.
        if (entry.state == State::Pending) list.append({entry.result.transaction, entry.approveAtMs});
    }
    return list;
}

}  // namespace qm::storekit
