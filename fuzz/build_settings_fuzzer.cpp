// The settings file named by QM_SETTINGS_FILE: any bytes end in settings or an error, and a
// file that reads leaves every key it does not name at its default.
#include "common/build_settings.h"
#include "common/json.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

// A key of the wrong kind is logged; a run would print millions of such lines.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto settings = qm::readBuildSettings(bytes);
    if (!settings) return 0;
    const qm::BuildSettings defaults;
    const auto document = qm::parseJson(bytes);
    for (const auto& [key, member] : qm::kBuildSettingKeys) {
        if (!document->contains(key) && (*settings).*member != defaults.*member) std::abort();
    }
    return 0;
}
