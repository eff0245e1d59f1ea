// The broker's frames and message bodies, as each side receives them: any bytes end in
// messages or a malformed stream, and every message decodes to a typed value or an error.
#include "common/json.h"
#include "platform/netext/configuration_store.h"
#include "platform/netext/frame_reader.h"
#include "platform/netext/messages.h"

#include <cstdint>
#include <cstdlib>

namespace {

namespace m = qm::netext::messages;

template <typename Request>
void decode(const m::Json& message) {
    Request request;
    (void)m::read(message, request);
}

void decodeEverySide(const m::Json& message) {
    (void)m::readRequestId(message);
    decode<m::Hello>(message);
    decode<m::ConfigurationRef>(message);
    decode<m::Save>(message);
    decode<m::Start>(message);
    decode<m::ProviderMessage>(message);
    decode<m::Activate>(message);
    decode<m::ReplacementAction>(message);
    decode<m::ExtensionRef>(message);
    decode<m::FailActivation>(message);
    decode<m::AutoApprove>(message);
    decode<m::StartTunnel>(message);
    decode<m::StopTunnel>(message);
    decode<m::AppMessage>(message);
    decode<m::SetTunnelNetworkSettings>(message);
    (void)m::readReply(message);
    (void)m::readStatusEvent(message);
    (void)m::readStatuses(message);
    (void)m::readActivationEvent(message);
    (void)m::readConfiguration(message);
    (void)qm::netext::validateConfiguration(message);
    if (const auto settings = qm::netext::networkSettingsFromJson(message)) {
        (void)qm::netext::rejectionOf(*settings);
        if (qm::netext::networkSettingsFromJson(qm::netext::toJson(*settings)) != settings) std::abort();
    }
    (void)qm::netext::errorFromJson(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qm::netext::FrameReader reader;
    reader.append(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (;;) {
        m::Json message;
        QString why;
        if (reader.next(message, why) != qm::netext::FrameReader::Status::Message) break;
        decodeEverySide(message);
    }
    // The same bytes as a bare body, as stored files and nested values arrive.
    if (const auto body = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
        decodeEverySide(*body);
    }
    return 0;
}
