#pragma once

#include "app/connection/core_channel_client.h"
#include "macos/host/core_bridge.h"
#include "platform/netext/broker_client.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "platform/toolkit/binary_messenger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace qm::test {

// The whole connect road in one process and its children: the host's bridge (the direct
// build's bundle, Packetry as a system extension) on one end of a messenger pair, App's core
// channel client on the other, a private broker started on demand that auto-approves the
// extension and runs the real packetry, which loads the real engine library.
class ConnectEnvironment {
public:
    static constexpr const char* kHostId = "com.tarbeck.quillmoor.direct";
    static constexpr const char* kPacketryId = "com.tarbeck.quillmoor.direct.packetry";

    // A configuration as App's preparation leaves it: a tun inbound, a selector over the
    // outbounds and a node whose password must never reach a log.
    static constexpr const char* kNodePassword = "n0de-pa55-e2e";
    static QString encodedConfig() {
        return QByteArrayLiteral(
                   R"({"log":{"level":"info"},)"
                   R"("dns":{"servers":[{"tag":"remote","address":"tls://1.1.1.1"}]},)"
                   R"("inbounds":[{"type":"tun","tag":"tun-in","address":["172.19.0.1/30","fdfe:dcba:9876::1/126"],"mtu":9000,"auto_route":true}],)"
                   R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["node-1","direct-out"],"default":"node-1"},)"
                   R"({"type":"trojan","tag":"node-1","server":"192.0.2.10","server_port":443,"password":"n0de-pa55-e2e"},)"
                   R"({"type":"direct","tag":"direct-out"}],)"
                   R"("route":{"final":"Proxy"}})")
            .toBase64();
    }

    ConnectEnvironment() {
        qputenv("QM_NETEXT_SOCKET", path("run/netextd.sock").toUtf8());
        qputenv("QM_NETEXT_STATE", path("state").toUtf8());
        qputenv("QM_NETEXT_PROVIDERS", path("providers").toUtf8());
        qputenv("QM_NETEXTD", QM_NETEXTD);
        qputenv("QM_NETEXT_AUTO_APPROVE", "1");
        qputenv("QM_GROUP_CONTAINERS", path("containers").toUtf8());
        qputenv("QM_DEFAULTS_DIR", path("defaults").toUtf8());
        qputenv("QM_MAIN_BUNDLE", QM_DIRECT_BUNDLE);
        QDir().mkpath(path("providers"));
        QFile::link(QStringLiteral(QM_PACKETRY), providerProgram());

        client = std::make_unique<netext::BrokerClient>(QString::fromUtf8(kHostId));
        preferences = std::make_unique<BrokerVpnPreferences>(*client);
        extensions = std::make_unique<netext::SystemExtensionManager>(*client);
        toolkit::BinaryMessenger::link(hostEnd, appEnd);
        bridge = std::make_unique<CoreBridge>(CoreBridge::System{HostPackaging::of(QString::fromUtf8(QM_DIRECT_BUNDLE), QString::fromUtf8(kHostId)),
                                                                 *preferences, *extensions, Clock::instance()});
        bridge->setup(hostEnd);
        bridge->adoptAtLaunch();
        app = std::make_unique<CoreChannelClient>(appEnd);
    }

    ~ConnectEnvironment() {
        app.reset();
        bridge.reset();
        extensions.reset();
        preferences.reset();
        client.reset();
        // The broker takes its providers with it.
        const int fd = netext::connectToBroker(netext::brokerSocketPath());
        if (fd >= 0) {
            if (const auto peer = netext::peerCredentials(fd)) ::kill(peer->pid, SIGTERM);
            ::close(fd);
        }
        qunsetenv("QM_MAIN_BUNDLE");
    }

    ConnectEnvironment(const ConnectEnvironment&) = delete;
    ConnectEnvironment& operator=(const ConnectEnvironment&) = delete;

    // The host's "debug.log", which the relay fills and App tails.
    QString hostLogPath() const { return path("containers/") + kSystemExtensionAppGroup + QStringLiteral("/debug.log"); }
    // Packetry's own log in its container.
    QString extensionLogPath() const { return path("containers/") + kAppExtensionAppGroup + QStringLiteral("/debug.log"); }

    static QString readAll(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // The packetry process the broker runs for this environment, found by its program path; 0 when none.
    int packetryPid() const {
        const QByteArray program = providerProgram().toUtf8() + '\0';
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(program)) return entry.toInt();
        }
        return 0;
    }

    std::unique_ptr<netext::BrokerClient> client;
    std::unique_ptr<BrokerVpnPreferences> preferences;
    std::unique_ptr<netext::SystemExtensionManager> extensions;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<CoreBridge> bridge;
    std::unique_ptr<CoreChannelClient> app;

private:
    QString path(const char* relative) const { return m_dir.filePath(QString::fromUtf8(relative)); }
    QString providerProgram() const { return path("providers/") + QLatin1String(kPacketryId); }

    QTemporaryDir m_dir;
};

}  // namespace qm::test
