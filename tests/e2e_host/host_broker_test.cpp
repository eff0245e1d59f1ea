/*
 * Takes one tunnel through its life by way of the host's channels: start, a message to the
 * provider, a host restart, stop. Calls go through the method channel and block until answered,
 * while status events and broker callbacks land in local variables that qWaitFor polls as it runs
 * the event loop. The part after the restart depends on the tunnel that the first part left
 * running.
 */
#include "host_bridge_environment.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using toolkit::MethodResult;
using toolkit::Value;

// Runs a nested event loop until the call is answered, so status events can arrive in the
// meantime.
MethodResult invoke(toolkit::MethodChannel& channel, const QString& method, Value arguments = {}) {
    return QCoro::waitFor(channel.invokeMethod(method, std::move(arguments)));
}

TEST(HostWithBroker, RunsTheTunnelFromStartToStopAndAdoptsItAfterARestart) {
    HostBrokerEnvironment environment;
    environment.hostStart();

    // A leftover of this app with another provider, removed before ours is created.
    auto leftover = std::make_shared<netext::TunnelProviderManager>(*environment.client);
    leftover->setEnabled(true);
    leftover->setProtocolConfiguration(netext::TunnelProviderProtocol{QStringLiteral("com.example.old"), QStringLiteral("x"), std::nullopt});
    bool saved = false;
    // An error leaves the flag false, so a failed save shows up as a wait that runs out.
    leftover->saveToPreferences([&](auto error) { saved = !error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 5000));

    std::vector<QString> events;
    // Subscribed before the start, or STARTING could be missed.
    environment.listen([&](const QString& status) { events.push_back(status); });
    const MethodResult started = invoke(*environment.core, QStringLiteral("startTlx"), Value::Map{{"config", "{\"node\":\"secret\"}"}});
    ASSERT_TRUE(started.isSuccess()) << started.error().code.toStdString() << ": " << started.error().message.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty() && events.back() == QLatin1String("STARTED"); }, 5000));
    // The whole list is compared, so a repeated status fails as well.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("STARTING"), QStringLiteral("STARTED")}));

    // Only ours is left, without the handed-over copy; its provider answers messages.
    netext::TunnelProviderManagers managers;
    bool loaded = false;
    netext::TunnelProviderManager::loadAllFromPreferences(*environment.client, [&](auto list, auto) { managers = list, loaded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
    ASSERT_EQ(managers.size(), 1);
    EXPECT_EQ(managers.first()->protocolConfiguration()->providerBundleIdentifier, QLatin1String(HostBrokerEnvironment::kPacketryId));
    EXPECT_FALSE(managers.first()->protocolConfiguration()->providerConfiguration);
    // Empty means no callback yet; a callback without an answer is stored as "none", so the two
    // cases stay apart.
    std::optional<QByteArray> echoed;
    managers.first()->connection()->sendProviderMessage("hello", [&](auto answer) { echoed = answer.value_or("none"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return echoed.has_value(); }, 5000));
    EXPECT_EQ(*echoed, QByteArray("echo:hello"));

    // The host goes away while the tunnel runs; the next one adopts it at launch.
    environment.hostQuit();
    environment.hostStart();
    // The old subscription ended with hostQuit(), so whatever arrives after this comes from the
    // new host. Nothing calls startTlx again, hence STARTED can only describe the adopted tunnel.
    events.clear();
    environment.listen([&](const QString& status) { events.push_back(status); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 5000));
    EXPECT_EQ(events.back(), QStringLiteral("STARTED"));
    EXPECT_EQ(invoke(*environment.core, QStringLiteral("getTlxStatus")).value(), Value("STARTED"));

    EXPECT_EQ(invoke(*environment.core, QStringLiteral("stopTlx")).value(), Value(true));
    // back() needs a non-empty list, which the wait after the restart has ensured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.back() == QLatin1String("STOPPED"); }, 5000));
    EXPECT_EQ(invoke(*environment.core, QStringLiteral("getTlxStatus")).value(), Value("STOPPED"));
}

}  // namespace
}  // namespace qm::test
