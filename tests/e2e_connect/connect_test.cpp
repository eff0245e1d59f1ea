#include "e2e_connect/connect_environment.h"

#include "app/connection/tlx_provider.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace qm::test {
namespace {

constexpr int kWaitMs = 10'000;

QStringList eventsOf(const QSignalSpy& spy) {
    QStringList events;
    for (const auto& arguments : spy) events.append(tunnelStatusText(arguments.at(0).value<TunnelStatus>()));
    return events;
}

bool anyContains(const QStringList& lines, const QString& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
}

bool processGone(int pid) { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }

class ConnectTest : public testing::Test {
protected:
    // The log is read as the open log panel has it read.
    void SetUp() override { provider.setLogWatched(true); }

    ConnectEnvironment environment;
    TlxProvider provider{*environment.app, {}};
    QSignalSpy events{environment.app.get(), &CoreChannelClient::statusEvent};
};

TEST_F(ConnectTest, TogglesTheTunnelUpAndDownAndShowsTheEngineLog) {
    QCoro::waitFor(provider.toggleService(nullptr, ConnectEnvironment::encodedConfig()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.status() == TunnelStatus::started; }, kWaitMs))
        << tunnelStatusText(provider.status()).toStdString();
    EXPECT_EQ(eventsOf(events), (QStringList{QStringLiteral("STARTING"), QStringLiteral("STARTED")}));
    EXPECT_FALSE(provider.isBusy());
    EXPECT_TRUE(provider.connectedAt());
    const int packetry = environment.packetryPid();
    ASSERT_GT(packetry, 0);

    // Engine lines travel packetry's relay ring -> "log:" answers -> the host's "debug.log" ->
    // App's tail; the engine's DEBUG lines stay behind.
    ASSERT_TRUE(QTest::qWaitFor([&] { return anyContains(provider.logLines(), QStringLiteral("router: started")); }, kWaitMs));
    const QStringList lines = provider.logLines();
    EXPECT_TRUE(anyContains(lines, QStringLiteral("INFO inbound/tun: started at fd")));
    EXPECT_TRUE(anyContains(lines, QStringLiteral("Service started successfully after 1 attempt(s)")));
    EXPECT_FALSE(anyContains(lines, QStringLiteral("DEBUG")));
    // Seeded from the extension's own bundle, although the host named its bundle to the broker.
    EXPECT_TRUE(anyContains(lines, QStringLiteral("System extension mode: 3 bundled rule-set(s) in place")));
    const QString hostLog = ConnectEnvironment::readAll(environment.hostLogPath());
    EXPECT_TRUE(hostLog.contains(QStringLiteral("router: started")));
    EXPECT_FALSE(hostLog.contains(QLatin1String(ConnectEnvironment::kNodePassword)));
    EXPECT_FALSE(ConnectEnvironment::readAll(environment.extensionLogPath()).contains(QLatin1String(ConnectEnvironment::kNodePassword)));

    events.clear();
    QCoro::waitFor(provider.toggleService(nullptr, std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.status() == TunnelStatus::stopped; }, kWaitMs))
        << tunnelStatusText(provider.status()).toStdString();
    EXPECT_EQ(eventsOf(events), (QStringList{QStringLiteral("STOPPING"), QStringLiteral("STOPPED")}));
    EXPECT_FALSE(provider.connectedAt());
    // A handed-over tunnel ends its process with status 0 at the stop, and no error is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return processGone(packetry); }, kWaitMs));
    EXPECT_TRUE(ConnectEnvironment::readAll(environment.extensionLogPath())
                    .contains(QStringLiteral("System extension mode: exiting the extension process with the session")));
    // The host's status answer goes to the broker after its last-error question on the same
    // connection, so an error would be in "debug.log" by now.
    EXPECT_EQ(QCoro::waitFor(environment.app->getTlxStatus()).status, TunnelStatus::stopped);
    EXPECT_FALSE(ConnectEnvironment::readAll(environment.hostLogPath()).contains(QStringLiteral("Tunnel stopped:")));
}

TEST_F(ConnectTest, KilledExtensionStopsTheTunnelWithTheLastDisconnectError) {
    ASSERT_TRUE(QCoro::waitFor(environment.app->startTlx(ConnectEnvironment::encodedConfig())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.status() == TunnelStatus::started; }, kWaitMs))
        << tunnelStatusText(provider.status()).toStdString();
    const int packetry = environment.packetryPid();
    ASSERT_GT(packetry, 0);

    events.clear();
    ASSERT_EQ(::kill(packetry, SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.status() == TunnelStatus::stopped; }, kWaitMs))
        << tunnelStatusText(provider.status()).toStdString();
    EXPECT_EQ(eventsOf(events), QStringList{QStringLiteral("STOPPED")});
    EXPECT_FALSE(provider.isBusy());
    // The host writes the broker's last disconnect error into "debug.log", where App reads it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return anyContains(provider.logLines(), QStringLiteral("[E] Tunnel stopped: ")); }, kWaitMs));
    EXPECT_TRUE(anyContains(provider.logLines(), QStringLiteral("exited unexpectedly")));

    // The next connect starts a fresh extension.
    QCoro::waitFor(provider.toggleService(nullptr, ConnectEnvironment::encodedConfig()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.status() == TunnelStatus::started; }, kWaitMs))
        << tunnelStatusText(provider.status()).toStdString();
    EXPECT_NE(environment.packetryPid(), packetry);
}

}  // namespace
}  // namespace qm::test
