// The start chain: find, refresh or create our VPN configuration, store the engine
// configuration for Packetry, settle a connection that is still up, then start it.
#include "macos/host/core_bridge.h"

#include "common/log.h"
#include "common/tunnel_status.h"
#include "macos/host/main_thread.h"
#include "platform/foundation/user_defaults.h"

#include <QScopeGuard>

namespace qm {

namespace {

using namespace std::chrono_literals;
using toolkit::MethodReply;

const Logger kLog(QStringLiteral("[CoreBridge] "));
const QString kConfigKey = QStringLiteral("com.tarbeck.quillmoor.config");
const QString kStatusKey = QStringLiteral("com.tarbeck.quillmoor.status");
const QString kServerAddress = QStringLiteral("Quillmoor");
constexpr Millis kDeletedConfigurationSettle = 500ms;
constexpr Millis kDisconnectPoll = 300ms;
constexpr Millis kDisconnectTimeout = 5s;

// This and answerBridgeGone use no member, so a coroutine can still call them after it resumes and
// finds the bridge destroyed.
NetextError bridgeGone() { return {QStringLiteral("com.tarbeck.quillmoor"), -1, QStringLiteral("Bridge deallocated")}; }

void answerBridgeGone(const MethodReply& reply) { reply.error(QStringLiteral("NO_BRIDGE"), QStringLiteral("Bridge deallocated")); }

// Runs one preference operation of `manager` and resumes on the main thread with its outcome.
template <typename Operation>
QCoro::Task<OptionalError> onMain(Operation operation) {
    // Shared between this frame and the callback given to `operation`, so the outcome is kept
    // whether the callback runs before or after the co_await below.
    Shared<OptionalError> outcome;
    operation(completeOnMainThread(outcome));
    co_return co_await outcome;
}

QCoro::Task<OptionalError> loadManager(std::shared_ptr<netext::TunnelProviderManager> manager) {
    // The lambda is kept in onMain's frame with its own shared_ptr, so the manager lives until the
    // outcome arrives, even if m_vpnManager is reset meanwhile. saveManager and removeManager rely
    // on the same.
    return onMain([manager](auto done) { manager->loadFromPreferences(std::move(done)); });
}

QCoro::Task<OptionalError> saveManager(std::shared_ptr<netext::TunnelProviderManager> manager) {
    return onMain([manager](auto done) { manager->saveToPreferences(std::move(done)); });
}

QCoro::Task<OptionalError> removeManager(std::shared_ptr<netext::TunnelProviderManager> manager) {
    return onMain([manager](auto done) { manager->removeFromPreferences(std::move(done)); });
}

// Disconnecting does not count as down: a tunnel that is still closing has to be waited for before
// a new start.
bool isDown(netext::VpnStatus status) { return status == netext::VpnStatus::Invalid || status == netext::VpnStatus::Disconnected; }

std::shared_ptr<foundation::UserDefaults> sharedSuite(const HostPackaging& packaging) {
    return foundation::UserDefaults::suite(packaging.appGroup());
}

}  // namespace

// Runs one whole start: queue behind the previous one, build the handoff, activate the extension,
// then go on to startVPN. `reply` is answered on each path, also when the bridge disappears during
// a wait.
QCoro::Task<> CoreBridge::startTlx(QString config, MethodReply reply) {
    const QPointer<CoreBridge> self(this);
    // One start at a time: a second "startTlx" waits until the first has been answered, so
    // the two neither share the handoff nor work on one configuration at once.
    const Shared<void> previous = std::exchange(m_startChain, Shared<void>());
    // The exchange and this copy happen before the first co_await, so starts queue in call order:
    // with A, B and C, B waits for A's end and C for B's.
    const Shared<void> mine = m_startChain;
    // Completes this link on every way out, early returns included; a link left open would block
    // all later starts.
    const auto release = qScopeGuard([mine] { mine.complete(); });
    co_await previous;
    // The bridge can be destroyed during a co_await, so `self` is checked before a member is
    // touched again. The other coroutines here follow the same rule.
    if (!self) co_return answerBridgeGone(reply);
    // Set only after the wait, because the previous start reads m_pendingHandoff until its
    // doStartTunnel has copied it.
    m_pendingHandoff = makeHandoff(config);

    Shared<OptionalError> activation;
    // The completion may run inside this call; `activation` then already holds the result when it
    // is awaited.
    ensureSystemExtensionActivated(ActivationForm::Start, [activation](OptionalError error) { activation.complete(std::move(error)); });
    const OptionalError activationError = co_await activation;
    if (!self) co_return answerBridgeGone(reply);
    co_await startVPN(activationError, std::move(config), reply);
}

QCoro::Task<> CoreBridge::startVPN(OptionalError activationError, QString config, MethodReply reply) {
    if (activationError) {
        kLog.error(QStringLiteral("system extension not activated: ") + activationError->description);
        co_return reply.error(QStringLiteral("SYSEXT_ACTIVATION_FAILED"), activationError->description);
    }
    co_await startVPNWithManager(std::move(config), reply);
}

// The order matters: a usable manager first, then the status observer and the stored
// configuration, then the old connection brought down, and the new start last.
QCoro::Task<> CoreBridge::startVPNWithManager(QString config, MethodReply reply) {
    const QPointer<CoreBridge> self(this);
    const OptionalError ensured = co_await ensureServiceManager();
    if (!self) co_return answerBridgeGone(reply);
    if (ensured) co_return reply.error(QStringLiteral("MANAGER_INIT_ERROR"), ensured->description);
    if (!m_vpnManager) co_return reply.error(QStringLiteral("NO_MANAGER"), QStringLiteral("Service manager not initialized"));
    // ensureServiceManager may have put another manager in m_vpnManager and dropped the observer,
    // so observation is set up again for the current one.
    observeVPNStatus();

    // The engine configuration holds node credentials: it goes into the shared suite (a 0600
    // file) only where Packetry reads it from there; a system extension gets it handed over.
    if (!m_system.packaging.systemExtensionMode) {
        if (auto suite = sharedSuite(m_system.packaging)) {
            suite->setValue(kConfigKey, config);
            suite->synchronize();
        }
        kLog.info(QStringLiteral("Saved config to UserDefaults, length: %1").arg(config.size()));
    }
    validateAndClearStaleStatus();

    // A copy of its own, so the waits and the start below work on the same configuration whatever
    // happens to m_vpnManager.
    const Manager manager = m_vpnManager;
    const auto status = manager->connection()->status();
    // A disconnecting tunnel is already on its way down and needs only the wait; one that is
    // connecting, connected or reasserting must be stopped first.
    if (status == netext::VpnStatus::Disconnecting) {
        kLog.info(QStringLiteral("Detected stale connection (status: disconnecting), waiting before start"));
        co_await waitForDisconnected(manager, kDisconnectTimeout);
    } else if (status == netext::VpnStatus::Connecting || status == netext::VpnStatus::Connected || status == netext::VpnStatus::Reasserting) {
        kLog.info(QStringLiteral("Detected stale connection (status: %1), stopping before restart").arg(int(status)));
        manager->connection()->stopVPNTunnel();
        co_await waitForDisconnected(manager, kDisconnectTimeout);
    }
    // Covers both waits above: waitForDisconnected returns in the same way when the connection is
    // down, when time runs out and when the bridge is gone.
    if (!self) co_return answerBridgeGone(reply);
    co_await doStartTunnel(manager, reply);
}

QCoro::Task<> CoreBridge::waitForDisconnected(Manager manager, Millis timeout) {
    const QPointer<CoreBridge> self(this);
    // Refers to the clock itself, not to the bridge's member, so the loop reaches it without going
    // through `this`.
    Clock& clock = m_system.clock;
    const Millis started = clock.monotonic();
    for (;;) {
        // The status is tested before the time, so a connection that went down during the last
        // pause still counts as down.
        if (isDown(manager->connection()->status())) {
            kLog.info(QStringLiteral("Connection reached disconnected state"));
            co_return;
        }
        // Time is checked only between pauses, so the wait can run a little over: with 5 s and
        // pauses of 300 ms, the check at 4.8 s sleeps once more and the one at 5.1 s gives up.
        if (clock.monotonic() - started >= timeout) {
            kLog.info(QStringLiteral("Timeout waiting for disconnected state, proceeding anyway"));
            co_return;
        }
        co_await clock.sleep(kDisconnectPoll);
        if (!self) co_return;
    }
}

// Success tells App that the system accepted the start, not that the tunnel is up; that comes
// later through the status channel.
QCoro::Task<> CoreBridge::doStartTunnel(Manager manager, MethodReply reply) {
    const QPointer<CoreBridge> self(this);
    const auto options = m_pendingHandoff;
    // Capturing by reference works because this frame holds `manager` and `options` until the
    // co_await is over.
    const OptionalError refused = co_await onMain([&](auto done) { manager->connection()->startVPNTunnel(options, std::move(done)); });
    if (!self) co_return answerBridgeGone(reply);
    if (refused) {
        kLog.error(QStringLiteral("ERROR starting Service: ") + refused->description);
        // A refused start must not leave an earlier status in the shared suite, so "stopped" is
        // written before App hears of the error.
        storeStatus(kStatusKey, tunnelStatusText(TunnelStatus::stopped));
        reply.error(QStringLiteral("START_ERROR"), refused->description);
    } else {
        kLog.info(QStringLiteral("startVPNTunnel() call succeeded"));
        reply.success(true);
    }
    // Runs after the reply, so App does not wait for the save. The next start does, because
    // startTlx releases its link only when this is done. A refused start drops its copy too.
    if (options) co_await dropHandedOverCopy(manager);
}

// The start has taken the handoff; the copy in the saved configuration would only keep the
// node credentials lying in the system's store.
QCoro::Task<> CoreBridge::dropHandedOverCopy(Manager manager) {
    auto protocol = manager->protocolConfiguration();
    // Nothing to remove, so the configuration is not saved again.
    if (!protocol || !protocol->providerConfiguration) co_return;
    protocol->providerConfiguration.reset();
    manager->setProtocolConfiguration(std::move(protocol));
    // A failed save is only logged, since the start has already been answered.
    if (const OptionalError error = co_await saveManager(manager))
        kLog.error(QStringLiteral("Error removing the handed-over configuration: ") + error->description);
}

void CoreBridge::storeStatus(const QString& key, const QVariant& value) {
    if (auto suite = sharedSuite(m_system.packaging)) {
        suite->setValue(key, value);
        suite->synchronize();
    }
}

// On success returns nullopt with m_vpnManager set to a saved configuration for our provider. One
// found in the preferences is refreshed; otherwise the stale cache is cleared, the other
// configurations are removed and a new one is made.
QCoro::Task<OptionalError> CoreBridge::ensureServiceManager() {
    const QPointer<CoreBridge> self(this);
    const auto [managers, loadError] = co_await loadAllManagers(m_system.preferences);
    if (!self) co_return bridgeGone();
    if (loadError) {
        Logger(QString()).error(QStringLiteral("Error loading service manager: ") + loadError->description);
        co_return loadError;
    }
    kLog.info(QStringLiteral("Found %1 VPN configuration(s)").arg(managers.size()));
    const QString providerId = m_system.packaging.providerBundleId();
    Manager ours;
    for (const auto& manager : managers) {
        const auto& protocol = manager->protocolConfiguration();
        if (!protocol) continue;
        kLog.info(QStringLiteral("- Bundle ID: ") + (protocol->providerBundleIdentifier.isEmpty() ? QStringLiteral("nil") : protocol->providerBundleIdentifier));
        // The first match wins; the loop runs on only to log the rest. Further configurations with
        // the same identifier are left as they are.
        if (!ours && protocol->providerBundleIdentifier == providerId) ours = manager;
    }

    if (ours) {
        kLog.info(QStringLiteral("Found existing configuration, refreshing with loadFromPreferences"));
        // Loaded again before it is edited, so the changes below go on top of what the system has
        // stored now.
        const OptionalError refreshError = co_await loadManager(ours);
        if (!self) co_return bridgeGone();
        if (refreshError) {
            kLog.error(QStringLiteral("Error refreshing configuration: ") + refreshError->description);
            kLog.info(QStringLiteral("Falling back to creating fresh configuration"));
            co_return co_await createServiceManager();
        }
        // Enabled at each start, because the user or another VPN configuration may have switched
        // it off, and a disabled configuration cannot be started.
        ours->setEnabled(true);
        ours->setLocalizedDescription(m_system.packaging.vpnDisplayName());
        if (auto protocol = ours->protocolConfiguration()) {
            protocol->serverAddress = kServerAddress;
            // Without a handoff the stored provider configuration is kept. With one, it is
            // replaced by this start's, so a start never mixes old and new values.
            if (m_pendingHandoff) protocol->providerConfiguration = m_pendingHandoff;
            ours->setProtocolConfiguration(std::move(protocol));
        }
        const OptionalError saveError = co_await saveManager(ours);
        if (!self) co_return bridgeGone();
        if (saveError) {
            kLog.error(QStringLiteral("Error saving refreshed configuration: ") + saveError->description);
            kLog.info(QStringLiteral("Falling back to creating fresh configuration"));
            co_return co_await createServiceManager();
        }
        // Cached only once the load and the save have both succeeded.
        m_vpnManager = ours;
        kLog.info(QStringLiteral("Existing configuration refreshed and ready"));
        co_return std::nullopt;
    }

    // No loaded configuration is ours, yet one is cached: it was deleted while the host ran. Its
    // connection is stopped first, because after the reset the bridge has no handle left to do it.
    if (m_vpnManager) {
        kLog.info(QStringLiteral("Configuration was manually deleted, cleaning up cache"));
        kLog.info(QStringLiteral("Stopping VPN connection (current status: %1)").arg(int(m_vpnManager->connection()->status())));
        m_vpnManager->connection()->stopVPNTunnel();
        if (m_statusObserver) {
            kLog.info(QStringLiteral("Removing status observer"));
            QObject::disconnect(std::exchange(m_statusObserver, {}));
        }
        m_vpnManager.reset();
        kLog.info(QStringLiteral("Waiting for system VPN state cleanup..."));
        co_await m_system.clock.sleep(kDeletedConfigurationSettle);
        if (!self) co_return bridgeGone();
    }
    // None of these matched our provider identifier, so the whole list is treated as leftovers.
    co_return co_await proceedWithManagerCleanupAndCreation(managers);
}

QCoro::Task<OptionalError> CoreBridge::proceedWithManagerCleanupAndCreation(netext::TunnelProviderManagers leftovers) {
    const QPointer<CoreBridge> self(this);
    if (leftovers.isEmpty()) {
        kLog.info(QStringLiteral("No existing configurations found, creating new one"));
        co_return co_await createServiceManager();
    }
    kLog.info(QStringLiteral("Found %1 leftover VPN configuration(s), removing them").arg(leftovers.size()));
    // All removals are asked for at once; each failure is only logged.
    QList<Shared<OptionalError>> removals;
    for (const auto& leftover : leftovers) removals.append(Shared<OptionalError>::run(removeManager(leftover)));
    // The removals are already running, so awaiting them in list order takes about as long as the
    // slowest one. A failure does not keep the new configuration from being created.
    for (const auto& removal : removals) {
        if (const OptionalError error = co_await removal) kLog.error(QStringLiteral("Error removing old configuration: ") + error->description);
    }
    // One check after the loop is enough, since the loop itself touches no member.
    if (!self) co_return bridgeGone();
    kLog.info(QStringLiteral("All old configurations removed, creating fresh one"));
    co_return co_await createServiceManager();
}

// Saves a new configuration, loads it back and only then caches it, so an error at either step
// leaves m_vpnManager unchanged and goes back to the caller.
QCoro::Task<OptionalError> CoreBridge::createServiceManager() {
    const QPointer<CoreBridge> self(this);
    const Manager manager = m_system.preferences.makeManager();
    manager->setLocalizedDescription(m_system.packaging.vpnDisplayName());
    // The handoff is saved along with the configuration when there is one; dropHandedOverCopy
    // takes it out again after the start.
    manager->setProtocolConfiguration(netext::TunnelProviderProtocol{m_system.packaging.providerBundleId(), kServerAddress, m_pendingHandoff});
    manager->setEnabled(true);
    const OptionalError saveError = co_await saveManager(manager);
    if (!self) co_return bridgeGone();
    if (saveError) {
        kLog.error(QStringLiteral("Error saving Service manager: ") + saveError->description);
        co_return saveError;
    }
    kLog.info(QStringLiteral("Manager saved, reloading to get system-assigned instance"));
    const OptionalError loadError = co_await loadManager(manager);
    if (!self) co_return bridgeGone();
    if (loadError) {
        kLog.error(QStringLiteral("Error reloading manager: ") + loadError->description);
        co_return loadError;
    }
    m_vpnManager = manager;
    kLog.info(QStringLiteral("Manager successfully created and ready"));
    co_return std::nullopt;
}

// Removes a stored "starting" or "stopping" that no live connection backs, such as one left by a
// run that ended halfway. With the connection down, a stored "starting" is removed; while it is
// still connecting, the same text stays. Other stored states are left alone.
void CoreBridge::validateAndClearStaleStatus() {
    if (!m_vpnManager) return;
    const auto suite = sharedSuite(m_system.packaging);
    const QString stored = suite ? suite->string(kStatusKey).value_or(QString()) : QString();
    if (!isDown(m_vpnManager->connection()->status())) return;
    const TunnelStatus status = tunnelStatusFromText(stored);
    if (status == TunnelStatus::starting || status == TunnelStatus::stopping) {
        kLog.info(QStringLiteral("Clearing stale status: ") + stored);
        suite->remove(kStatusKey);
        suite->synchronize();
    }
}

}  // namespace qm
