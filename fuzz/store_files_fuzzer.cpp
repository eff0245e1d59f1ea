// The store stand-in's files: the product catalogue and the transaction ledger, as it reads
// them at start. Any bytes end in a catalogue, a ledger or an error, never a crash.
#include "platform/storekit/catalogue.h"
#include "platform/storekit/transaction_ledger.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

// The ledger logs each transaction it skips; a run would print millions of such lines.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto catalogue = qm::storekit::parseCatalogue(bytes)) {
        for (const auto& entry : catalogue->entries) {
            if (catalogue->find(entry.product.id) == nullptr) std::abort();
        }
    }
    (void)qm::storekit::TransactionLedger::readStored(bytes, QStringLiteral("transactions.json"));
    return 0;
}
