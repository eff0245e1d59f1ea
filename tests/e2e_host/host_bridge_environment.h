/*
 * Gives a test a broker process of its own and a host that can be started and quit at will. The
 * constructor points the broker's environment variables into a temporary folder and lays out the
 * provider and the bundle there. hostStart() builds the host's objects from the client up to the
 * bridge, and a linked pair of messengers carries calls and events between the bridge and the
 * channels the test holds. hostQuit() takes them down in reverse, so calling the two in turn plays
 * a restart. The broker is a separate process: it outlives hostQuit() and is stopped by the
 * destructor.
 */
#pragma once

#include "macos/host/core_bridge.h"
#include "platform/netext/broker_client.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "platform/toolkit/event_channel.h"
#include "platform/toolkit/method_channel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

namespace qm::test {

// A private broker (started on demand by the client, auto-approving extensions), the test
// provider installed as Packetry, and a host bundle of the direct build, all in a temporary
// folder. hostStart() plays a host process: its own broker client and bridge on a messenger pair.
class HostBrokerEnvironment {
public:
    static constexpr const char* kHostId = "com.tarbeck.quillmoor.direct";
    static constexpr const char* kPacketryId = "com.tarbeck.quillmoor.direct.packetry";

    HostBrokerEnvironment() {
        // The variables are set before a client exists, because a child process gets the
        // environment as it stands when it is started.
        const auto path = [this](const char* name) { return m_dir.filePath(QString::fromUtf8(name)); };
        qputenv("QM_NETEXT_SOCKET", path("run/netextd.sock").toUtf8());
        qputenv("QM_NETEXT_STATE", path("state").toUtf8());
        qputenv("QM_NETEXT_PROVIDERS", path("providers").toUtf8());
        qputenv("QM_NETEXTD", QM_NETEXTD);
        qputenv("QM_NETEXT_AUTO_APPROVE", "1");
        qputenv("QM_GROUP_CONTAINERS", path("groups").toUtf8());
        qputenv("QM_DEFAULTS_DIR", path("defaults").toUtf8());
        QDir().mkpath(path("providers"));
        QFile::link(QStringLiteral(QM_TEST_PROVIDER), path("providers/") + QLatin1String(kPacketryId));
        m_bundle = path("Quillmoor.app");
        const QString extension = m_bundle + QStringLiteral("/Contents/Library/SystemExtensions/") + QLatin1String(kPacketryId) +
                                  QStringLiteral(".systemextension/Contents");
        // Also creates Quillmoor.app/Contents on the way, which the first write() below needs:
        // QFile::open makes no folders.
        QDir().mkpath(extension);
        write(m_bundle + QStringLiteral("/Contents/Info.json"), R"({"CFBundleIdentifier": "com.tarbeck.quillmoor.direct", "CFBundleDisplayName": "Quillmoor"})");
        write(extension + QStringLiteral("/Info.json"), R"({"CFBundleDisplayName": "Quillmoor Tunnel", "CFBundleShortVersionString": "1.0", "CFBundleVersion": "1"})");
        qputenv("QM_MAIN_BUNDLE", m_bundle.toUtf8());
    }

    ~HostBrokerEnvironment() {
        hostQuit();
        // Connecting is how the broker's process id is found: the socket's peer is the broker. A
        // negative descriptor means that none is listening, so there is nothing to stop.
        const int fd = netext::connectToBroker(netext::brokerSocketPath());
        if (fd >= 0) {
            if (const auto peer = netext::peerCredentials(fd)) ::kill(peer->pid, SIGTERM);
            ::close(fd);
        }
        qunsetenv("QM_MAIN_BUNDLE");
    }

    // Call hostQuit() before a second hostStart(): the client is replaced first, while the older
    // preferences and extensions were built on the previous one.
    void hostStart() {
        client = std::make_unique<netext::BrokerClient>(QString::fromUtf8(kHostId));
        preferences = std::make_unique<BrokerVpnPreferences>(*client);
        extensions = std::make_unique<netext::SystemExtensionManager>(*client);
        hostEnd = std::make_unique<toolkit::BinaryMessenger>();
        appEnd = std::make_unique<toolkit::BinaryMessenger>();
        toolkit::BinaryMessenger::link(*hostEnd, *appEnd);
        bridge = std::make_unique<CoreBridge>(
            CoreBridge::System{HostPackaging::of(m_bundle, QString::fromUtf8(kHostId)), *preferences, *extensions, Clock::instance()});
        bridge->setup(*hostEnd);
        bridge->adoptAtLaunch();
        core = std::make_unique<toolkit::MethodChannel>(QStringLiteral("com.tarbeck.quillmoor/core"), *appEnd);
        status = std::make_unique<toolkit::EventChannel>(QStringLiteral("com.tarbeck.quillmoor/status"), *appEnd);
    }

    // Each object goes before the ones it was built on. Resetting an empty pointer does nothing,
    // so the destructor may call this after a test already has.
    void hostQuit() {
        subscription.reset();
        status.reset();
        core.reset();
        bridge.reset();
        appEnd.reset();
        hostEnd.reset();
        extensions.reset();
        preferences.reset();
        client.reset();
    }

    // Needs hostStart() first, and replaces an earlier subscription. An event such as {"data":
    // "STARTED"} reaches onStatus as STARTED; the string under "data" is required, since it is
    // dereferenced unchecked.
    void listen(std::function<void(const QString&)> onStatus) {
        subscription = status->listen({[onStatus](const toolkit::Value& event) { onStatus(*event.value(QStringLiteral("data")).string()); }});
    }

    QString bundle() const { return m_bundle; }

    std::unique_ptr<netext::BrokerClient> client;
    std::unique_ptr<BrokerVpnPreferences> preferences;
    std::unique_ptr<netext::SystemExtensionManager> extensions;
    std::unique_ptr<toolkit::BinaryMessenger> hostEnd;
    std::unique_ptr<toolkit::BinaryMessenger> appEnd;
    std::unique_ptr<CoreBridge> bridge;
    std::unique_ptr<toolkit::MethodChannel> core;
    std::unique_ptr<toolkit::EventChannel> status;
    std::unique_ptr<toolkit::EventSubscription> subscription;

private:
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    }

    // Removes the folder when destroyed, which comes after the destructor's body, so the socket's
    // path still exists while the broker is being looked up.
    QTemporaryDir m_dir;
    QString m_bundle;
};

}  // namespace qm::test
