// The log relay between host and extension: the extension reads any provider message as a
// relay request or an echo; the host reads any answer as lines or none; and what the extension
// writes the host reads back.
#include "macos/Packetry/relay_request.h"
#include "macos/host/log_relay_answer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto cursor = qm::packetry::relayCursorOf(bytes)) {
        if (qm::packetry::relayCursorOf(qm::logRelayRequest(*cursor)) != cursor) std::abort();
    }
    if (const auto answer = qm::parseLogRelayAnswer(bytes)) {
        const qm::packetry::RelaySlice slice{answer->next, answer->lines};
        if (qm::parseLogRelayAnswer(qm::packetry::relayAnswer(slice)) != answer) std::abort();
    }
    return 0;
}
