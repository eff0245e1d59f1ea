// The broker's state files, "configurations.json" and "activations.json", as it reads them at
// start: any bytes end in records or an error, and every record kept is a configuration the
// broker would accept from an app.
#include "platform/netext/activation_registry.h"
#include "platform/netext/configuration_store.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

// The readers log each entry they skip; a run would print millions of such lines.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto records = qm::netext::readStoredConfigurations(bytes)) {
        for (const auto& record : *records) {
            if (record.id().isEmpty() || qm::netext::validateConfiguration(record.configuration)) std::abort();
        }
    }
    (void)qm::netext::readActivations(bytes);
    return 0;
}
