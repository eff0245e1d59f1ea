#pragma once

#include "common/async.h"
#include "common/liveness.h"
#include "common/result.h"
#include "macos/Packetry/engine_service.h"
#include "macos/Packetry/system_extension_handoff.h"
#include "platform/netext/packet_tunnel_provider.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace qm::packetry {

class ServicePlatformInterface;

// Packetry's packet-tunnel provider: starts the engine with the handed-over configuration (up
// to 10 attempts), applies the tunnel's network settings, stops it, and answers the host's log
// relay. Starts and stops run one after another on the main thread's event loop; a stop cuts
// short the waits of a start still trying.
class PacketTunnelProvider : public netext::PacketTunnelProvider {
public:
    static constexpr int kAttempts = 10;
    static constexpr auto kAttemptBackoff = std::chrono::milliseconds(500);
    static const QString kErrorDomain;
    static const QString kConfigKey;
    static const QString kStatusKey;

    PacketTunnelProvider();
    ~PacketTunnelProvider() override;

    void startTunnel(std::optional<QVariantMap> options,
                     std::function<void(std::optional<netext::NetextError>)> completionHandler) override;
    void stopTunnel(int reason, std::function<void()> completionHandler) override;
    void handleAppMessage(const QByteArray& message, std::function<void(std::optional<QByteArray>)> completionHandler) override;
    void sleep(std::function<void()> completionHandler) override;
    void wake() override;

    QCoro::Task<Result<void>> start(std::optional<QVariantMap> options);
    // With a handoff the process ends here, with status 0.
    QCoro::Task<> stop(int reason);

    // The provider's log: engine DEBUG and TRACE lines are dropped, the rest logged at "I".
    static void writeLog(const QString& text);

    // The system's side of the tunnel. Tests stand in for the system here.
    virtual void applyTunnelNetworkSettings(const netext::TunnelNetworkSettings& settings,
                                            std::function<void(std::optional<netext::NetextError>)> completion);
    virtual int packetFlowDescriptor() const;

    std::int64_t serviceID() const { return m_service.id(); }
    bool hasPlatformInterface() const { return m_platformInterface != nullptr; }

private:
    QCoro::Task<Result<void>> runStart(std::optional<QVariantMap> options);
    QCoro::Task<Result<void>> startService();
    QCoro::Task<Result<EngineService>> attempt(const QByteArray& config);
    Result<void> closeService();
    // Takes the next turn among starts and stops; complete the answer when done.
    QCoro::Task<Shared<void>> takeTurn();

    EngineService m_service;
    std::shared_ptr<ServicePlatformInterface> m_platformInterface;
    std::optional<SystemExtensionHandoff> m_handoff;

    Shared<void> m_lastTurn;
    Shared<void> m_interrupt;
    LifeToken m_life;
};

// The platform error value for a failure of the provider.
netext::NetextError providerError(const Error& error);

}  // namespace qm::packetry
