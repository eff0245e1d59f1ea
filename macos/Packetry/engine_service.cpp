/*
 * Turns the engine's C calls into owned texts, error values and a service id with one owner. An id
 * of 0 stands for no service: a move or a close leaves it behind, and close() then answers success
 * without calling the engine.
 */
#include "macos/Packetry/engine_service.h"

#include "platform/veltrax/veltrax.h"

namespace qm::packetry {

std::optional<QString> takeEngineText(char* text) {
    if (!text) return std::nullopt;
    QString copy = QString::fromUtf8(text);
    FreeString(text);
    return copy;
}

Result<void> checkReduzovidiError(char* text, QStringView prefix) {
    const auto message = takeEngineText(text);
    // Null alone is success; an empty but non-null text still becomes an error such as
    // "ServiceStart: ".
    if (!message) return {};
    return Error::other(prefix.toString() + QStringLiteral(": ") + *message);
}

EngineService& EngineService::operator=(EngineService&& other) noexcept {
    if (this != &other) {
        (void)close();
        // The source keeps 0, so its destructor cannot close the id that moved here.
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

EngineService::~EngineService() { (void)close(); }

Result<void> EngineService::start() const { return checkReduzovidiError(ServiceStart(m_id), u"ServiceStart"); }

Result<void> EngineService::close() {
    if (m_id == 0) return {};
    // The id is zeroed before the engine is called, so a failed close is not tried again.
    return checkReduzovidiError(ServiceClose(std::exchange(m_id, 0)), u"ServiceClose");
}

bool EngineService::needsWifiState() const { return ServiceNeedWIFIState(m_id); }

void EngineService::pause() const { ServicePause(m_id); }

void EngineService::wake() const { ServiceWake(m_id); }

}  // namespace qm::packetry
