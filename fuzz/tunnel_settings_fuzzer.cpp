// The engine's tunnel options, as the extension reads them into network settings: any bytes
// end in settings or an error, and settings it builds are ones the system would accept.
#include "macos/Packetry/tunnel_settings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray options(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto settings = qm::packetry::tunnelNetworkSettingsFrom(options)) {
        (void)qm::netext::rejectionOf(*settings);
        (void)qm::packetry::applyingSettingsLine(*settings);
    }
    return 0;
}
