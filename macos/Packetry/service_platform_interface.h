#pragma once

#include "common/async.h"
#include "common/liveness.h"
#include "platform/pathmon/path.h"
#include "platform/veltrax/veltrax.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

namespace qm::pathmon {
class PathMonitor;
}

namespace qm::packetry {

class PacketTunnelProvider;

// What the engine calls back into: owns the `PlatformInterface` whose address the engine keeps
// until its service is closed, answers the callbacks, watches the network path for the engine
// and applies the tunnel's network settings. The callbacks carry no context, so they find the
// object created last through current().
class ServicePlatformInterface : public std::enable_shared_from_this<ServicePlatformInterface> {
public:
    static constexpr auto kSettingsTimeout = std::chrono::seconds(30);

    // Becomes current(). `provider` must outlive its last use through this object, which its
    // life watch tells.
    static std::shared_ptr<ServicePlatformInterface> create(PacketTunnelProvider& provider, LifeWatch providerLife);
    ~ServicePlatformInterface();
    ServicePlatformInterface(const ServicePlatformInterface&) = delete;
    ServicePlatformInterface& operator=(const ServicePlatformInterface&) = delete;

    static std::shared_ptr<ServicePlatformInterface> current();

    PlatformInterface* platformInterface() { return &m_struct; }

    // Applies the settings for the engine's tunnel options and answers the tunnel descriptor, or
    // -1. Gives up after kSettingsTimeout, or when `interrupt` completes first.
    QCoro::Task<int> setUpTunnel(QByteArray tunnelOptionsJSON, Shared<void> interrupt);

    // Engine log text: each non-empty line, trimmed, to the provider's log.
    void writeLog(const QString& text);
    // Starts a path monitor reporting to service `serviceID`, in place of any running one.
    int startInterfaceMonitor(std::int64_t serviceID);
    void stopInterfaceMonitor();

    // Tells the engine the default interface of `path`: none when the path is unsatisfied,
    // nothing when it lists no interface.
    static void pushDefaultInterface(std::int64_t serviceID, const pathmon::Path& path);

private:
    ServicePlatformInterface(PacketTunnelProvider& provider, LifeWatch providerLife);

    PacketTunnelProvider* m_provider;
    LifeWatch m_providerLife;
    std::mutex m_monitorMutex;
    std::unique_ptr<pathmon::PathMonitor> m_nwMonitor;
    PlatformInterface m_struct{};
};

// The first descriptor that is a TUN device attached to a "utun" interface, or -1.
int findTunnelFileDescriptor();

}  // namespace qm::packetry
