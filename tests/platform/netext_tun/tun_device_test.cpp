/*
 * Starts the probe program under unshare, then checks the JSON report it prints on standard
 * output: one device with its link state, addresses and routes, and none left after the stop.
 */
#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::json;

bool holds(const Json& list, const char* item) { return std::find(list.begin(), list.end(), item) != list.end(); }

// The probe runs netextd with real TUN devices in a user and network namespace of its own, made
// by unshare(1), so the machine's own network is never touched.
TEST(TunDeviceTest, TunnelGetsADeviceWithItsSettingsUntilItStops) {
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--net"),
                                            QStringLiteral(QM_TUN_PROBE)});
    // The probe has four waits of up to 60 seconds each, which makes 240 seconds.
    ASSERT_TRUE(probe.waitForFinished(240'000));
    const QByteArray output = probe.readAllStandardOutput();
    const QByteArray errors = probe.readAllStandardError();
    // The probe starts its own failure messages with "tun probe:". A failed run with neither that
    // mark nor any output is taken as unshare being refused, and skipped; a marked failure goes on
    // to fail below.
    if (probe.exitCode() != 0 && output.isEmpty() && !errors.contains("tun probe:")) {
        GTEST_SKIP() << "network namespaces are not allowed here";
    }
    ASSERT_EQ(probe.exitCode(), 0) << errors.toStdString();
    const Json report = Json::parse(output.toStdString());

    // Must stay an ASSERT placed before the other checks: the probe writes mtu, addresses and
    // routes only for exactly one device, and looking up a missing key in a const Json is
    // undefined.
    ASSERT_EQ(report["devices"].size(), 1u) << report.dump();
    EXPECT_TRUE(report["devices"][0].get<std::string>().starts_with("utun"));
    EXPECT_EQ(report["mtu"], 1400);
    EXPECT_EQ(report["up"], true);
    EXPECT_TRUE(holds(report["addresses"], "172.19.0.1/30")) << report.dump();
    EXPECT_TRUE(holds(report["addresses"], "fdfe:dcba:9876::1/126")) << report.dump();
    EXPECT_TRUE(holds(report["ipv4Routes"], "0.0.0.0/0")) << report.dump();
    EXPECT_TRUE(holds(report["ipv4Routes"], "10.20.0.0/16")) << report.dump();
    EXPECT_TRUE(holds(report["ipv6Routes"], "2000::/3")) << report.dump();
    // Excluded routes are not applied.
    EXPECT_FALSE(holds(report["ipv4Routes"], "10.20.5.0/24"));
    EXPECT_FALSE(holds(report["ipv6Routes"], "2001:db8::/32"));
    EXPECT_TRUE(report["devicesAfterStop"].empty()) << report.dump();
}

}  // namespace
