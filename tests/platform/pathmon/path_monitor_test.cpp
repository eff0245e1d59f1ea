/*
 * Checks the path monitor from outside and from inside. The first test runs the probe program
 * under unshare, reads the JSON lines it prints into a map keyed by step name, and compares
 * status, interface order and report counts with what the probe's link and route commands should
 * cause. The second drives a monitor in this process and needs no namespace.
 */
#include "platform/pathmon/path_monitor.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

using Json = nlohmann::json;

// The probe changes links and routes in a network namespace it gets from unshare(1), so the
// machine's own network is never touched.
TEST(PathMonitorTest, ReportsChangesInAPrivateNetworkNamespace) {
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--net"),
                                            QStringLiteral(PATHMON_PROBE)});
    ASSERT_TRUE(probe.waitForFinished(20000));
    const QByteArray output = probe.readAllStandardOutput();
    // A failed exit with nothing on stdout is taken as a refused namespace and skips. Once the
    // probe has printed its first step, a failure reaches the assertion below instead.
    if (probe.exitCode() != 0 && output.isEmpty()) {
        GTEST_SKIP() << "network namespaces are not allowed here: " << probe.readAllStandardError().trimmed().toStdString();
    }
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

    std::map<std::string, Json> steps;
    for (const auto& line : output.split('\n')) {
        if (line.isEmpty()) continue;
        const Json step = Json::parse(line.toStdString());
        steps[step["step"]] = step;
    }
    const auto names = [&](const char* step) { return steps[step]["interfaces"].get<std::vector<std::string>>(); };

    EXPECT_EQ(steps["start"]["reports"], 1);
    EXPECT_EQ(steps["start"]["status"], "unsatisfied");
    EXPECT_TRUE(names("start").empty());

    EXPECT_EQ(steps["veth"]["status"], "satisfied");
    EXPECT_EQ(names("veth"), (std::vector<std::string>{"v0", "v1"}));
    EXPECT_EQ(steps["better"]["status"], "satisfied");
    // The route through w0 has metric 50 and the one through v0 has 100, so w0 leads.
    EXPECT_EQ(names("better").front(), "w0");
    EXPECT_EQ(names("better")[1], "v0");
    EXPECT_EQ(names("routeGone").front(), "v0");
    EXPECT_EQ(steps["down"]["status"], "unsatisfied");
    // Taking v0 down also takes the carrier from its veth peer v1, so neither may be listed.
    for (const auto& name : names("down")) EXPECT_TRUE(name.starts_with("w")) << name;

    EXPECT_EQ(steps["cancelled"]["reports"], 0);
}

TEST(PathMonitorTest, CancelledBeforeStartNeverStarts) {
    qm::pathmon::PathMonitor monitor;
    int reports = 0;
    monitor.setUpdateHandler([&](const qm::pathmon::Path&) { ++reports; });
    monitor.cancel();
    EXPECT_FALSE(monitor.start());
    EXPECT_EQ(reports, 0);
}

}  // namespace
