/*
 * Runs the extension binary under a broker process and watches it through the client library, once
 * through an orderly stop and once after a kill. SetUp() points the broker at a temporary folder,
 * links the binary in as a provider and saves an enabled configuration; a test then starts the
 * tunnel and waits for the connection's status. Answers arrive by callback, so each step sets a
 * flag and qWaitFor runs the event loop until it is seen. The broker is a process of its own, and
 * TearDown() has to end it.
 */
#include "platform/foundation/user_defaults.h"
#include "platform/netext/broker_client.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "platform/netext/tunnel_provider_manager.h"
#include "platform/netext/vpn_connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <unistd.h>

namespace {

using namespace qm::netext;
using Json = nlohmann::ordered_json;

const QString kHostId = QStringLiteral("com.tarbeck.quillmoor.direct");
const QString kProviderId = QStringLiteral("com.tarbeck.quillmoor.direct.packetry.systemextension");
const QString kConfig = QStringLiteral(R"({"outbounds":[{"type":"direct","tag":"direct-out"}],
  "inbounds":[{"type":"tun","tag":"tun-in","address":["172.19.0.1/30"],"auto_route":true}]})");

class PacketryTunnelTest : public testing::Test {
protected:
    // After a failed ASSERT here the test body is skipped but TearDown() still runs, so that must
    // cope with a client or manager that was never made.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QM_NETEXT_SOCKET", path("run/netextd.sock").toUtf8());
        qputenv("QM_NETEXT_STATE", path("state").toUtf8());
        qputenv("QM_NETEXT_PROVIDERS", path("providers").toUtf8());
        qputenv("QM_NETEXTD", QM_NETEXTD);
        qputenv("QM_GROUP_CONTAINERS", path("containers").toUtf8());
        QDir().mkpath(path("providers"));
        // The link's name is the provider's identifier, the same text the saved configuration
        // carries. packetryPid() looks for this path too.
        ASSERT_TRUE(QFile::link(QStringLiteral(QM_PACKETRY), path("providers/") + kProviderId));
        m_client = std::make_unique<BrokerClient>(kHostId);

        // As the host does in the system-extension packaging: the configuration travels with the start.
        m_manager = std::make_shared<TunnelProviderManager>(*m_client);
        m_manager->setEnabled(true);
        m_manager->setLocalizedDescription(QStringLiteral("Quillmoor"));
        m_manager->setProtocolConfiguration(TunnelProviderProtocol{kProviderId, QStringLiteral("Quillmoor"), QVariantMap{{"config", kConfig}}});
        bool saved = false;
        // The flag is set on an error as well, so a failed save is reported at once and not as a
        // timeout.
        m_manager->saveToPreferences([&](std::optional<NetextError> error) {
            EXPECT_FALSE(error);
            saved = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 5000));
    }

    void TearDown() override {
        // The manager was built on the client, so it goes first.
        m_manager.reset();
        m_client.reset();
        const int fd = connectToBroker(brokerSocketPath());
        if (fd < 0) return;
        // Must be asked while the socket is open; the signal can wait until after it is closed.
        const auto broker = peerCredentials(fd);
        ::close(fd);
        if (broker) ::kill(broker->pid, SIGTERM);
    }

    QString path(const char* relative) const { return m_dir.filePath(QLatin1String(relative)); }
    QString container() const { return path("containers/group.com.tarbeck.quillmoor"); }

    // The extension process the broker runs for this test, found by its program path.
    int packetryPid() const {
        const QString program = path("providers/") + kProviderId;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            // In /proc, cmdline begins with the program's path, and the temporary folder in that
            // path keeps the extensions of other runs from matching. Processes that have ended or
            // cannot be read are skipped.
            QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(program.toUtf8())) return entry.toInt();
        }
        return 0;
    }

    VpnConnection& connection() { return *m_manager->connection(); }

    // Returns once the start is accepted, which is not yet a connection: callers still wait for
    // Connected. An empty error means accepted.
    void startTunnel() {
        std::optional<NetextError> accepted;
        bool answered = false;
        connection().startVPNTunnel(QVariantMap{{"config", kConfig}}, [&](std::optional<NetextError> error) {
            accepted = error;
            answered = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        ASSERT_FALSE(accepted) << accepted->description.toStdString();
    }

    // What the host's relay does once a second: ask from its cursor, append what comes back.
    Json relay(qint64 cursor) {
        std::optional<QByteArray> answer;
        bool answered = false;
        // The return value reports a message that could not be sent, the callback brings the
        // provider's reply. A cursor of 0 sends "log:0".
        const auto refused = connection().sendProviderMessage("log:" + QByteArray::number(cursor), [&](std::optional<QByteArray> reply) {
            answer = reply;
            answered = true;
        });
        EXPECT_FALSE(refused);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        // Without exceptions, malformed text gives a discarded value instead of a throw; no reply
        // at all gives a null one.
        return answer ? Json::parse(answer->toStdString(), nullptr, false) : Json();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<BrokerClient> m_client;
    std::shared_ptr<TunnelProviderManager> m_manager;
};

TEST_F(PacketryTunnelTest, StartsRelaysTheLogAndExitsCleanlyAtStop) {
    QList<VpnStatus> seen;
    // Connected before the start, so that the first change, to Connecting, is recorded.
    QObject::connect(&connection(), &VpnConnection::statusChanged, [&] { seen.append(connection().status()); });
    startTunnel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection().status() == VpnStatus::Connected; }, 10000));
    EXPECT_EQ(seen.value(0), VpnStatus::Connecting);

    Json answer;
    (void)QTest::qWaitFor([&] {
        // Asks from 0 at each poll, so the last answer holds the log from its beginning and not
        // just the newest lines. The wait's result is dropped because the checks below name the
        // line that is missing.
        answer = relay(0);
        return answer.dump().find("INFO router: started") != std::string::npos;
    }, 5000);
    const std::string lines = answer["lines"].dump();
    EXPECT_NE(lines.find("Starting tunnel"), std::string::npos);
    EXPECT_NE(lines.find("Service started successfully after 1 attempt(s)"), std::string::npos);
    EXPECT_NE(lines.find("System extension mode: 3 bundled rule-set(s) in place"), std::string::npos);
    EXPECT_EQ(lines.find("DEBUG"), std::string::npos);
    // "next" lies past the last line received, so asking from there must bring nothing twice.
    EXPECT_EQ(relay(answer["next"].get<qint64>())["lines"].size(), 0u);
    EXPECT_EQ(connection().sendProviderMessage("ping", [](std::optional<QByteArray> reply) { EXPECT_EQ(reply, QByteArray("ping")); }),
              std::nullopt);

    EXPECT_TRUE(QFile::exists(container() + "/working/rules/geoip-cn.srs"));
    EXPECT_TRUE(QFile::exists(container() + "/stderr.log"));
    EXPECT_TRUE(QFile::exists(container() + "/debug.log"));

    connection().stopVPNTunnel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection().status() == VpnStatus::Disconnected; }, 10000));
    // Starts out holding an error, so only a callback that clears it can pass the check below.
    std::optional<NetextError> lastError = NetextError{};
    bool fetched = false;
    connection().fetchLastDisconnectError([&](std::optional<NetextError> error) {
        lastError = error;
        fetched = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched; }, 5000));
    EXPECT_FALSE(lastError) << lastError->description.toStdString();
    // Read by the test process from the group's defaults, so the stop must have been recorded
    // outside the extension's own memory.
    EXPECT_EQ(qm::foundation::UserDefaults::suite("group.com.tarbeck.quillmoor")->string("com.tarbeck.quillmoor.status"), "STOPPED");
}

TEST_F(PacketryTunnelTest, KilledExtensionLeavesTheTunnelStoppedWithAnError) {
    startTunnel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection().status() == VpnStatus::Connected; }, 10000));
    const int pid = packetryPid();
    // Zero means not found, and kill() with 0 would signal the test's whole process group.
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so the extension has no chance to report its end; the change of
    // status has to come from outside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection().status() == VpnStatus::Disconnected; }, 10000));
    // Starts out empty, the reverse of the orderly stop: here the callback has to supply an error.
    std::optional<NetextError> lastError;
    bool fetched = false;
    connection().fetchLastDisconnectError([&](std::optional<NetextError> error) {
        lastError = error;
        fetched = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched; }, 5000));
    EXPECT_TRUE(lastError);
}

}  // namespace
