#pragma once

#include "platform/netext/netext_error.h"
#include "platform/netext/tunnel_network_settings.h"
#include "platform/netext/tunnel_provider_protocol.h"

#include <QByteArray>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qm::netext {

class PacketTunnelProvider;
class ProviderRuntime;
int startSystemExtensionMode(std::unique_ptr<PacketTunnelProvider> provider);

// The tunnel's packet flow: the descriptor of the tunnel interface, -1 until the first
// network settings were applied.
class PacketTunnelFlow {
public:
    explicit PacketTunnelFlow(int fd = -1) : m_fd(fd) {}
    int socketFileDescriptor() const { return m_fd.load(); }

private:
    friend class ProviderRuntime;
    std::atomic<int> m_fd{-1};
};

// Base of a packet-tunnel provider. The system calls the entry points on the main thread; their
// completion handlers may be called from any thread, exactly once.
class PacketTunnelProvider {
public:
    virtual ~PacketTunnelProvider() = default;

    // `options` is nullopt when the app started the tunnel without options.
    virtual void startTunnel(std::optional<QVariantMap> options, std::function<void(std::optional<NetextError>)> completionHandler) = 0;
    virtual void stopTunnel(int reason, std::function<void()> completionHandler) = 0;
    // Default: no answer.
    virtual void handleAppMessage(const QByteArray& message, std::function<void(std::optional<QByteArray>)> completionHandler);
    virtual void sleep(std::function<void()> completionHandler);
    virtual void wake() {}

    // Any thread. The completion runs on the system's own thread, never on the caller's, so
    // the caller may block until it has run. Virtual, as is the flow, so a test can play the
    // system without a broker.
    virtual void setTunnelNetworkSettings(const TunnelNetworkSettings& settings,
                                          std::function<void(std::optional<NetextError>)> completionHandler);
    virtual const PacketTunnelFlow& packetFlow() const { return m_flow; }
    // The configuration's tunnel protocol as of the latest start; any thread.
    std::optional<TunnelProviderProtocol> protocolConfiguration() const;

private:
    friend class ProviderRuntime;
    friend int startSystemExtensionMode(std::unique_ptr<PacketTunnelProvider> provider);
    ProviderRuntime* m_runtime = nullptr;
    PacketTunnelFlow m_flow;
    mutable std::mutex m_mutex;
    std::optional<TunnelProviderProtocol> m_protocol;
};

// Serves `provider` on the socket the broker handed down ($QM_NETEXT_PROVIDER_FD) and on no
// other: the descriptor must be a Unix socket whose peer is this process's parent running as
// the same user. Runs the application's event loop until the broker hangs up, and returns the
// process's exit status (non-zero when the socket is missing or not the broker's). Needs a
// QCoreApplication.
int startSystemExtensionMode(std::unique_ptr<PacketTunnelProvider> provider);

// The check applied to the inherited descriptor; true when it is the broker's socket.
bool isBrokerSocket(int fd);

}  // namespace qm::netext
