#pragma once

#include "common/async.h"
#include "common/clock.h"
#include "macos/host/host_packaging.h"
#include "macos/host/vpn_preferences.h"
#include "platform/netext/system_extension_manager.h"
#include "platform/netext/system_extension_request.h"
#include "platform/toolkit/event_channel.h"
#include "platform/toolkit/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

using netext::NetextError;
using OptionalError = std::optional<NetextError>;

// The host's side of App's core channel "com.tarbeck.quillmoor/core" and status channel
// "com.tarbeck.quillmoor/status": it keeps the VPN configuration whose provider is Packetry,
// activates Packetry as a system extension when it ships as one, hands the engine
// configuration over, reports the tunnel's status and relays Packetry's log lines. Everything
// runs on the main thread; every asynchronous step checks that the bridge still exists.
class CoreBridge : public QObject, public netext::SystemExtensionRequestDelegate {
    Q_OBJECT
public:
    // What the bridge uses of the system; tests script it.
    struct System {
        HostPackaging packaging;
        VpnPreferences& preferences;
        netext::SystemExtensionManager& extensions;
        Clock& clock;
    };

    // The running host's system.
    static System hostSystem();

    explicit CoreBridge(System system, QObject* parent = nullptr);
    ~CoreBridge() override;

    // Makes both channels on `messenger`.
    void setup(toolkit::BinaryMessenger& messenger);
    // Adopts an existing configuration of ours and, when an earlier run activated the system
    // extension, activates it again. The window runs it once its first frame is up: it starts
    // the broker, which is not what that frame waits for.
    void adoptAtLaunch();
    // Sends the cached configuration's status to the listener (and the log relay first).
    void sendStatusUpdate();

    const QString channelName = QStringLiteral("com.tarbeck.quillmoor/core");
    const QString eventChannelName = QStringLiteral("com.tarbeck.quillmoor/status");

    // System-extension activation outcomes, on the main thread.
    netext::ReplacementAction actionForReplacingExtension(netext::SystemExtensionRequest& request,
                                                          const netext::SystemExtensionProperties& existing,
                                                          const netext::SystemExtensionProperties& replacement) override;
    void requestNeedsUserApproval(netext::SystemExtensionRequest& request) override;
    void requestDidFinishWithResult(netext::SystemExtensionRequest& request, int result) override;
    void requestDidFailWithError(netext::SystemExtensionRequest& request, const NetextError& error) override;

private:
    using Manager = std::shared_ptr<netext::TunnelProviderManager>;
    using Waiter = std::function<void(OptionalError)>;
    enum class ActivationForm { Start, Launch };

    // Channels and status (core_bridge.cpp).
    void handleCall(const toolkit::MethodCall& call, const toolkit::MethodReply& reply);
    QCoro::Task<> initializeExistingManager();
    QCoro::Task<> getStatus(toolkit::MethodReply reply);
    void stopVPN(const toolkit::MethodReply& reply);
    void getLogFilePath(const toolkit::MethodReply& reply) const;
    void getRuleSetDir(const toolkit::MethodReply& reply) const;
    void observeVPNStatus();
    void setManager(Manager manager);
    std::optional<QString> hostContainer() const;

    // VPN configuration life cycle (core_bridge_lifecycle.cpp).
    QCoro::Task<> startTlx(QString config, toolkit::MethodReply reply);
    QCoro::Task<> startVPN(OptionalError activationError, QString config, toolkit::MethodReply reply);
    QCoro::Task<> startVPNWithManager(QString config, toolkit::MethodReply reply);
    QCoro::Task<OptionalError> ensureServiceManager();
    QCoro::Task<OptionalError> proceedWithManagerCleanupAndCreation(netext::TunnelProviderManagers leftovers);
    QCoro::Task<OptionalError> createServiceManager();
    void validateAndClearStaleStatus();
    QCoro::Task<> waitForDisconnected(Manager manager, Millis timeout);
    QCoro::Task<> doStartTunnel(Manager manager, toolkit::MethodReply reply);
    QCoro::Task<> dropHandedOverCopy(Manager manager);
    void storeStatus(const QString& key, const QVariant& value);

    // System-extension activation (core_bridge_activation.cpp).
    void ensureSystemExtensionActivated(ActivationForm form, Waiter completion);
    void finishSysexWaiters(const OptionalError& error);
    void armSysexApprovalTimer();
    void guideUserToApproveSystemExtension();
    void presentSysexNotice(const QString& title, const QString& message);
    QString sysexDisplayName() const;

    // Configuration handoff and log relay (core_bridge_relay.cpp).
    std::optional<QVariantMap> makeHandoff(const QString& config) const;
    void updateLogRelay(std::int64_t status);
    // App's "pullProviderLog": answers whether new lines were appended to "debug.log".
    void pullLogForApp(const toolkit::MethodReply& reply);
    // Pulls the extension's new lines into "debug.log"; `reply` hears once they are there.
    void pullProviderLog(std::optional<toolkit::MethodReply> reply);
    void appendLastDisconnectError();
    void appendToUserLog(const QStringList& lines) const;

    System m_system;
    std::optional<toolkit::MethodChannel> m_methodChannel;
    std::optional<toolkit::EventChannel> m_eventChannel;
    std::optional<toolkit::EventSink> m_eventSink;
    Manager m_vpnManager;
    QMetaObject::Connection m_statusObserver;
    std::shared_ptr<netext::SystemExtensionRequest> m_sysexRequest;
    QList<Waiter> m_sysexWaiters;
    bool m_sysexActivated = false;
    bool m_sysexAwaitingApproval = false;
    Timer m_sysexApprovalTimer;
    std::optional<QVariantMap> m_pendingHandoff;
    std::int64_t m_logRelayCursor = 0;
    bool m_logRelayBusy = false;
    QList<toolkit::MethodReply> m_logRelayWaiters;
    std::int64_t m_logRelayLastStatus = 0;
    // The end of the latest "startTlx" chain: the next one waits for it.
    Shared<void> m_startChain;
};

}  // namespace qm
