// The demo's servers against the app's real probes: loopback listeners that answer with a
// spread of delays, so a local run shows latencies and the badges' colours. On the real clock:
// the delays are the kernel's SYN retransmissions.
#include "app/connection/node_probe.h"
#include "app/connection/screens/latency_badge.h"
#include "app/connection/server_probe.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/demo_node.h"
#include "tests/fakes/service/fake_service.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <map>
#include <memory>

namespace qm {
namespace {

class DemoLatency : public testing::Test {
protected:
    void SetUp() override {
        std::vector<test::DemoBackend::ServerNode> where;
        for (const auto& zone : test::kDemoNodeZones) {
            const auto& node = nodes.emplace_back(std::make_unique<test::DemoNode>(zone.retries));
            ASSERT_TRUE(node->isListening());
            where.push_back({QString::fromLatin1(zone.zone), QString::fromLatin1(zone.city), QStringLiteral("127.0.0.1"), node->port()});
        }
        backend.setServerNodes(std::move(where));
    }

    std::vector<std::unique_ptr<test::DemoNode>> nodes;
    test::FakeService service;
    test::DemoBackend backend{service};
};

TEST_F(DemoLatency, EveryServerGetsALatencyAndTheSpreadGivesDifferentColours) {
    const Json& servers = backend.serverList();
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers[0]["addr"], "127.0.0.1:" + std::to_string(nodes[0]->port()));

    std::map<std::string, std::optional<std::int64_t>> latency;
    // No server domain, as the demo's settings say: each server is probed at its "addr".
    QCoro::waitFor(probeServers(std::vector<Json>(servers.begin(), servers.end()), std::make_shared<CancelToken>(), QString(),
                                [&](const Json& server, std::optional<std::int64_t> ms) { latency[server["country"]] = ms; }));
    ASSERT_TRUE(latency["JP"] && latency["SG"] && latency["US"]) << "a demo server was unreachable";
    EXPECT_LT(*latency["JP"], 500);
    EXPECT_GE(*latency["SG"], 700);
    EXPECT_LT(*latency["SG"], kSlowLatencyMs);
    EXPECT_GT(*latency["US"], kSlowLatencyMs);

    const auto look = [](std::int64_t ms) { return latencyBadgeLook(CountryProbeProgress{1, 1, ms}); };
    EXPECT_EQ(look(*latency["JP"]).color, look(*latency["SG"]).color);
    EXPECT_NE(look(*latency["JP"]).color, look(*latency["US"]).color);
    EXPECT_NE(look(*latency["JP"]).icon, look(*latency["US"]).icon);
}

TEST_F(DemoLatency, NodeProbesOfTheEngineNodesGetALatency) {
    // The engine configuration's nodes are the same listeners; their probe is a plain TCP connect.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto result = QCoro::waitFor(probeNode(QStringLiteral("127.0.0.1"), nodes[i]->port(), std::make_shared<CancelToken>(), {}, std::nullopt));
        EXPECT_TRUE(healthOf(result).reachable) << test::kDemoNodeZones[i].zone;
    }
}

}  // namespace
}  // namespace qm
