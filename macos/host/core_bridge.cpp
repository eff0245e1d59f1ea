/*
 * Answers the app's method calls over one channel and pushes tunnel status over another, working
 * on the first VPN configuration that carries our provider's bundle identifier. Startup and the
 * status query both load the managers, pick ours and store it through setManager(), which moves
 * the status subscription along with it. Handlers and coroutines reach the bridge through a
 * QPointer, because it may be destroyed before they run or resume. setup() has to run before calls
 * or listeners can be served.
 */
#include "macos/host/core_bridge.h"

#include "common/log.h"
#include "macos/host/tunnel_status.h"
#include "platform/foundation/app_group.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>

namespace qm {

namespace {

const Logger kLog(QStringLiteral("[CoreBridge] "));

using toolkit::MethodReply;
using toolkit::Value;

bool isOurs(const netext::TunnelProviderManager& manager, const QString& providerBundleId) {
    const auto& protocol = manager.protocolConfiguration();
    return protocol && protocol->providerBundleIdentifier == providerBundleId;
}

std::shared_ptr<netext::TunnelProviderManager> firstOfOurs(const netext::TunnelProviderManagers& managers, const QString& providerBundleId) {
    for (const auto& manager : managers) {
        if (isOurs(*manager, providerBundleId)) return manager;
    }
    return nullptr;
}

}  // namespace

CoreBridge::System CoreBridge::hostSystem() {
    return {HostPackaging::current(), VpnPreferences::system(), netext::SystemExtensionManager::shared(), Clock::instance()};
}

CoreBridge::CoreBridge(System system, QObject* parent) : QObject(parent), m_system(std::move(system)) { m_startChain.complete(); }

CoreBridge::~CoreBridge() {
    // Cuts the status signal, the channel handlers and the activation request off from this object
    // before its members go. An answer to a request still running would otherwise reach a
    // destroyed delegate.
    QObject::disconnect(m_statusObserver);
    if (m_methodChannel) m_methodChannel->setMethodCallHandler({});
    if (m_eventChannel) m_eventChannel->setStreamHandler({});
    if (m_sysexRequest) m_sysexRequest->setDelegate(nullptr);
}

void CoreBridge::setup(toolkit::BinaryMessenger& messenger) {
    m_methodChannel.emplace(channelName, messenger);
    m_eventChannel.emplace(eventChannelName, messenger);
    // The pointer turns null when the bridge is destroyed, so a late call gets an error answer
    // where a captured `this` would dangle.
    const QPointer<CoreBridge> self(this);
    m_eventChannel->setStreamHandler({[self](const Value&, toolkit::EventSink sink) -> std::optional<toolkit::ChannelError> {
                                          if (!self) return std::nullopt;
                                          self->m_eventSink = sink;
                                          // A new listener gets the present status at once and
                                          // need not wait for a change. With no manager yet
                                          // nothing is sent, and initializeExistingManager() sends
                                          // the status when it finds one.
                                          self->sendStatusUpdate();
                                          return std::nullopt;
                                      },
                                      [self](const Value&) -> std::optional<toolkit::ChannelError> {
                                          if (self) self->m_eventSink.reset();
                                          return std::nullopt;
                                      }});
    m_methodChannel->setMethodCallHandler([self](const toolkit::MethodCall& call, MethodReply reply) {
        if (!self) return reply.error(QStringLiteral("NO_BRIDGE"), QStringLiteral("Bridge deallocated"));
        self->handleCall(call, reply);
    });
}

void CoreBridge::adoptAtLaunch() {
    detach(initializeExistingManager(), "initializeExistingManager");
    // Launch asks for activation just with this packaging and the stored flag set. The defaults
    // object can be null and is tested before it is read. A failure is logged and does not hold up
    // the launch.
    if (m_system.packaging.systemExtensionMode && foundation::UserDefaults::standard() &&
        foundation::UserDefaults::standard()->boolean(QStringLiteral("com.tarbeck.quillmoor.sysex.activatedOnce"))) {
        ensureSystemExtensionActivated(ActivationForm::Launch, [](OptionalError error) {
            if (error) kLog.error(QStringLiteral("launch-time system extension activation failed: ") + error->description);
        });
    }
}

void CoreBridge::handleCall(const toolkit::MethodCall& call, const MethodReply& reply) {
    const QString& method = call.method;
    if (method == QLatin1String("checkTlxPermission") || method == QLatin1String("requestTlxPermission")) {
        // The broker checks who manages a configuration; the host has nothing to ask for.
        reply.success(true);
    } else if (method == QLatin1String("startTlx")) {
        // The arguments must be a map before a key is looked up in them. No map, or no text under
        // "config", ends as INVALID_ARGS.
        const auto config = call.arguments.map() ? call.arguments.value(QStringLiteral("config")).string() : std::nullopt;
        if (!config) return reply.error(QStringLiteral("INVALID_ARGS"), QStringLiteral("Configuration is required"));
        detach(startTlx(*config, reply), "startTlx");
    } else if (method == QLatin1String("stopTlx")) {
        stopVPN(reply);
    } else if (method == QLatin1String("getTlxStatus")) {
        detach(getStatus(reply), "getTlxStatus");
    } else if (method == QLatin1String("getLogFilePath")) {
        getLogFilePath(reply);
    } else if (method == QLatin1String("pullProviderLog")) {
        pullLogForApp(reply);
    } else if (method == QLatin1String("getRuleSetDir")) {
        getRuleSetDir(reply);
    } else if (method == QLatin1String("getDistributionChannel")) {
        reply.success(m_system.packaging.distributionChannel());
    } else {
        reply.notImplemented();
    }
}

QCoro::Task<> CoreBridge::initializeExistingManager() {
    const QPointer<CoreBridge> self(this);
    const auto loaded = co_await loadAllManagers(m_system.preferences);
    // The bridge may have been destroyed during the wait, so this test comes before members are
    // used again. A load error or an empty search leaves the held manager as it was.
    if (!self) co_return;
    if (loaded.error) {
        kLog.error(QStringLiteral("Error loading service configurations at startup: ") + loaded.error->description);
        co_return;
    }
    auto ours = firstOfOurs(loaded.managers, m_system.packaging.providerBundleId());
    if (!ours) {
        kLog.info(QStringLiteral("No existing service configuration found at startup"));
        co_return;
    }
    kLog.info(QStringLiteral("Found existing service configuration at startup, syncing status"));
    setManager(std::move(ours));
    sendStatusUpdate();
}

QCoro::Task<> CoreBridge::getStatus(MethodReply reply) {
    const QPointer<CoreBridge> self(this);
    const auto loaded = co_await loadAllManagers(m_system.preferences);
    // The caller still gets an answer when the bridge is gone or loading fails: both are reported
    // as stopped, not as an error.
    if (!self) co_return reply.success(tunnelStatusText(TunnelStatus::stopped));
    if (loaded.error) {
        kLog.error(QStringLiteral("Error loading preferences for status: ") + loaded.error->description);
        co_return reply.success(tunnelStatusText(TunnelStatus::stopped));
    }
    auto ours = firstOfOurs(loaded.managers, m_system.packaging.providerBundleId());
    if (!ours) {
        // The configuration may have been removed since the last look, so the old manager and its
        // subscription are let go, and a later stopTlx answers NO_MANAGER. A load error above
        // keeps the held manager instead.
        setManager(nullptr);
        co_return reply.success(tunnelStatusText(TunnelStatus::stopped));
    }
    setManager(std::move(ours));
    validateAndClearStaleStatus();
    sendStatusUpdate();
    // The listener's event goes out before this reply. Event and reply turn the status into text
    // through different functions, so the two texts need not be equal.
    reply.success(statusAnswerText(std::int64_t(m_vpnManager->connection()->status())));
}

void CoreBridge::stopVPN(const MethodReply& reply) {
    if (!m_vpnManager) return reply.error(QStringLiteral("NO_MANAGER"), QStringLiteral("Veltrax manager not initialized"));
    m_vpnManager->connection()->stopVPNTunnel();
    // Success means that the stop was requested, not that the tunnel is down. The changes that
    // follow reach the app as status events.
    reply.success(true);
}

std::optional<QString> CoreBridge::hostContainer() const { return foundation::appGroupContainerPath(m_system.packaging.appGroup()); }

void CoreBridge::getLogFilePath(const MethodReply& reply) const {
    const auto container = hostContainer();
    if (!container) return reply.error(QStringLiteral("NO_APP_GROUP"), QStringLiteral("Failed to get App Group container"));
    // Only the path is built; whether the file exists is not checked.
    reply.success(*container + QStringLiteral("/debug.log"));
}

void CoreBridge::getRuleSetDir(const MethodReply& reply) const {
    const auto container = hostContainer();
    // A missing container and a folder that cannot be made both answer success without a value,
    // unlike getLogFilePath(), which reports an error. The caller has to expect an empty answer.
    if (!container) return reply.success();
    const QString path = *container + QStringLiteral("/working/rules");
    // mkpath also succeeds when the folder is already there, so repeated calls give the same path.
    if (!QDir().mkpath(path)) {
        kLog.error(QStringLiteral("getRuleSetDir: failed to create ") + path + QStringLiteral(": cannot make the folder"));
        return reply.success();
    }
    reply.success(path);
}

void CoreBridge::setManager(Manager manager) {
    m_vpnManager = std::move(manager);
    // Replacing the manager alone would leave the subscription on the old connection, so the two
    // change together.
    observeVPNStatus();
}

void CoreBridge::observeVPNStatus() {
    // Without this, storing the same manager again, as repeated status queries may do, would add a
    // second subscription and double the updates. Disconnecting an empty handle does nothing, so
    // the first call needs no check.
    QObject::disconnect(std::exchange(m_statusObserver, {}));
    if (!m_vpnManager) return;
    m_statusObserver = connect(m_vpnManager->connection(), &netext::VpnConnection::statusChanged, this, &CoreBridge::sendStatusUpdate);
}

void CoreBridge::sendStatusUpdate() {
    if (!m_vpnManager) return;
    const auto status = std::int64_t(m_vpnManager->connection()->status());
    // The relay is told before the sink is tested, so it follows the status even while nobody
    // listens for events.
    updateLogRelay(status);
    if (m_eventSink) m_eventSink->event(Value::Map{{QStringLiteral("type"), QStringLiteral("status")}, {QStringLiteral("data"), statusEventText(status)}});
}

}  // namespace qm
