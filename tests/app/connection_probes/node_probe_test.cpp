/*
 * Checks the probe of a single node: the keys and health derived from it, its outcome against real
 * loopback sockets, and its time limits and cancellation. The basic fixture runs a probe to its
 * end, while the timing fixture installs a virtual clock and starts the probe without waiting, so
 * a test can act in between. Sockets still work in real time on the Qt event loop. Timing tests
 * that need a certain stage therefore wait for a sign of it at the server before they move the
 * clock or cancel.
 */
#include "app/connection/node_probe.h"
#include "common/async.h"
#include "common/clock.h"

#include "loopback_server.h"
#include "probe_settings.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;
using qm::CancelToken;
using qm::NodeEndpoint;
using qm::ProbeFailure;
using qm::ProbeResult;
using qm::test::LoopbackServer;

namespace {

// --- keys and health ------------------------------------------------------------------------

TEST(NodeProbeKeys, AlpnSplitsProbesButNotRecords) {
    // The two endpoints differ in tag, ALPN and position. Tag and position enter neither key; ALPN
    // enters just the task key, joined by commas, so both share one record but are probed
    // separately.
    const NodeEndpoint h2{"a", "n.example", 443, QString("sni.example"), {"h2", "http/1.1"}, 0};
    const NodeEndpoint plain{"b", "n.example", 443, QString("sni.example"), {}, 1};
    EXPECT_EQ(qm::probeKey(h2), "n.example|443|sni.example");
    EXPECT_EQ(qm::probeKey(h2), qm::probeKey(plain));
    EXPECT_EQ(qm::nodeProbeTaskKey(h2), "node|n.example|443|sni.example|h2,http/1.1|true");
    EXPECT_EQ(qm::nodeProbeTaskKey(plain), "node|n.example|443|sni.example||true");
    // Without a server name the last part is empty but its separator stays.
    EXPECT_EQ(qm::probeKey({"c", "1.2.3.4", 80, std::nullopt, {}, 2}), "1.2.3.4|80|");
}

// A missing tlsOk means no handshake was asked for and does not count against the node. A failed
// handshake discards the 40 ms as well, leaving the same health as a node that never connected.
TEST(NodeProbeKeys, HealthOfAResult) {
    EXPECT_EQ(qm::healthOf({40, std::nullopt, std::nullopt}), (qm::NodeHealth{true, 40}));
    EXPECT_EQ(qm::healthOf({40, true, std::nullopt}), (qm::NodeHealth{true, 40}));
    EXPECT_EQ(qm::healthOf({40, false, ProbeFailure::TlsError}), qm::NodeHealth{});
    EXPECT_EQ(qm::healthOf({std::nullopt, std::nullopt, ProbeFailure::TcpTimeout}), qm::NodeHealth{});
}

// --- against loopback servers ---------------------------------------------------------------

class NodeProbeTest : public testing::Test {
protected:
    // Blocks until the coroutine ends, with the event loop running meanwhile so that the server in
    // the same thread can answer. The port is 64 bits wide so that a test can pass values beyond
    // the valid range.
    static ProbeResult probe(QString host, qint64 port, std::optional<QString> name, QStringList alpn = {},
                             std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>()) {
        return QCoro::waitFor(qm::probeNode(std::move(host), port, std::move(token), std::move(alpn), std::move(name)));
    }

    qm::test::TrustTestCaForProbes trust;
};

enum class Target { Refusing, Tcp, Tls };

// The latency field says just whether a time is measured, since its value varies from run to run.
struct ProbeCase {
    const char* name;
    Target target;
    const char* host;
    std::optional<QString> serverName;
    bool latency;
    std::optional<bool> tlsOk;
    std::optional<ProbeFailure> error;
};

// The host is what gets connected to and serverName is what the certificate is checked against, so
// the TLS rows connect to an address and verify another name. With a wrong name the latency
// remains, because the TCP connection stood before the handshake failed.
const ProbeCase kProbeCases[] = {
    {"RefusedConnection", Target::Refusing, "127.0.0.1", std::nullopt, false, std::nullopt, ProbeFailure::TcpError},
    {"AcceptedWithoutTls", Target::Tcp, "127.0.0.1", std::nullopt, true, std::nullopt, std::nullopt},
    {"EmptyNameMeansTcpOnly", Target::Tcp, "127.0.0.1", QString(), true, std::nullopt, std::nullopt},
    {"ResolvedHostName", Target::Tcp, "localhost", std::nullopt, true, std::nullopt, std::nullopt},
    {"TlsWithTheRightName", Target::Tls, "127.0.0.1", QString("node.quillmoor.test"), true, true, std::nullopt},
    {"TlsWithAWrongName", Target::Tls, "127.0.0.1", QString("other.example"), true, false, ProbeFailure::TlsError},
};

class NodeProbeTableTest : public NodeProbeTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(NodeProbeTableTest, ReportsWhatTheNodeDid) {
    const auto& c = GetParam();
    std::optional<LoopbackServer> server;
    // For a refusing target the optional stays empty, and the port comes from refusingPort()
    // instead.
    if (c.target != Target::Refusing) server.emplace(c.target == Target::Tls ? LoopbackServer::Mode::Tls : LoopbackServer::Mode::Tcp);
    const quint16 port = server ? server->port() : LoopbackServer::refusingPort();
    const auto result = probe(c.host, port, c.serverName);
    EXPECT_EQ(result.latencyMs.has_value(), c.latency);
    EXPECT_GE(result.latencyMs.value_or(0), 0);
    EXPECT_EQ(result.tlsOk, c.tlsOk);
    EXPECT_EQ(result.error, c.error);
    if (server) {
        // The disconnect reaches the server through the event loop, so this waits up to 2 s and
        // does not read the counter at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->open() == 0; }, 2000)) << "the probe left its socket open";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NodeProbeTableTest, testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeProbeTest, TargetsThatCannotBeConnectedFailWithoutAnAttempt) {
    // The last port is 65979, which would become 443 if cut to 16 bits, so the range must be
    // checked before any narrowing.
    for (const auto& [host, port] : {std::pair<QString, qint64>{"", 443}, {"127.0.0.1", 0}, {"127.0.0.1", 65536 + 443}}) {
        EXPECT_EQ(probe(host, port, std::nullopt), (ProbeResult{std::nullopt, std::nullopt, ProbeFailure::TcpError}))
            << host.toStdString() << ":" << port;
    }
}

// The client offers two protocols and the server knows h2 alone, so h2 is the one they can agree
// on.
TEST_F(NodeProbeTest, OffersAlpnInTheHandshake) {
    LoopbackServer server(LoopbackServer::Mode::Tls, {"h2"});
    const auto result = probe("127.0.0.1", server.port(), QString("localhost"), {"h2", "http/1.1"});
    EXPECT_EQ(result.tlsOk, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.accepted() == 1; }, 2000));
    EXPECT_EQ(server.negotiatedProtocols(), QList<QByteArray>{"h2"});
}

// --- time limits and cancellation, on the virtual clock ---------------------------------------

class NodeProbeTimingTest : public NodeProbeTest {
protected:
    // The clock instance is global. The destructor resets it before the clock member is destroyed,
    // so later tests are not left with a dangling pointer.
    NodeProbeTimingTest() { qm::Clock::setInstance(&clock); }
    ~NodeProbeTimingTest() override { qm::Clock::setInstance(nullptr); }

    // Returns while the probe is still pending, which lets the test advance the clock or cancel
    // the shared token.
    qm::Shared<ProbeResult> start(QString host, quint16 port, std::optional<QString> name) {
        return qm::Shared<ProbeResult>::run(qm::probeNode(std::move(host), port, token, {}, std::move(name)));
    }

    // The 2 s limit is real time, not virtual. If the probe hangs, the expectation fails and an
    // empty result is returned, so value() is not read before there is one.
    static ProbeResult await(const qm::Shared<ProbeResult>& pending) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isDone(); }, 2000));
        return pending.isDone() ? pending.value() : ProbeResult{};
    }

    qm::VirtualClock clock;
    std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>();
};

TEST_F(NodeProbeTimingTest, ConnectionThatDoesNotStandIn3sTimesOut) {
    LoopbackServer server(LoopbackServer::Mode::Tcp);
    const auto pending = start("localhost", server.port(), std::nullopt);  // the name lookup cannot finish before
    // 2999 ms must leave the probe pending and 1 ms more makes 3000, which pins the limit exactly.
    clock.advance(2999ms);
    EXPECT_FALSE(pending.isDone());
    clock.advance(1ms);
    EXPECT_EQ(await(pending), (ProbeResult{std::nullopt, std::nullopt, ProbeFailure::TcpTimeout}));
}

TEST_F(NodeProbeTimingTest, HandshakeThatNeverAnswersTimesOutAfter4s) {
    LoopbackServer server(LoopbackServer::Mode::Silent);
    const auto pending = start("127.0.0.1", server.port(), QString("localhost"));
    // Bytes at the server prove that TCP is connected and the handshake has begun. Without this
    // wait the clock could run into the 3 s connection limit instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.bytesReceived() > 0; }, 2000));
    clock.advance(3999ms);
    EXPECT_FALSE(pending.isDone());
    clock.advance(1ms);
    // The latency is 0 because the virtual clock stood still while the connection was made.
    EXPECT_EQ(await(pending), (ProbeResult{0, false, ProbeFailure::TlsTimeout}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.open() == 0; }, 2000));
}

TEST_F(NodeProbeTimingTest, CancelDuringTheHandshakeAbortsAndClosesTheSocket) {
    LoopbackServer server(LoopbackServer::Mode::Silent);
    const auto pending = start("127.0.0.1", server.port(), QString("localhost"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.bytesReceived() > 0; }, 2000));
    token->cancel();
    // The connection time was already known, but an aborted probe reports no partial result.
    EXPECT_EQ(await(pending), (ProbeResult{std::nullopt, std::nullopt, ProbeFailure::Aborted}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.open() == 0; }, 2000));
    // Cancelling must also remove the handshake's timer, or it would outlive the probe.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// The token is cancelled before the event loop has run, so the lookup of "localhost" is still open
// and no connection may reach the server.
TEST_F(NodeProbeTimingTest, CancelWhileResolvingAborts) {
    LoopbackServer server(LoopbackServer::Mode::Tcp);
    const auto pending = start("localhost", server.port(), std::nullopt);
    token->cancel();
    EXPECT_EQ(await(pending), (ProbeResult{std::nullopt, std::nullopt, ProbeFailure::Aborted}));
    EXPECT_EQ(server.accepted(), 0);
}

struct CapCase {
    const char* name;
    qm::Millis wallJump;
    bool aborted;
};

// The cap itself still counts as in time: 12000 ms passes and 12001 ms aborts.
const CapCase kCapCases[] = {
    {"WallClockWithinTheCap", 12'000ms, false},
    {"WallClockPastTheCapAfterASleep", 12'001ms, true},
};

class ProbeCapTest : public NodeProbeTimingTest, public testing::WithParamInterface<CapCase> {};

TEST_P(ProbeCapTest, CountsAProbeSpanningASleepAsAborted) {
    LoopbackServer server(LoopbackServer::Mode::Tcp);
    const auto pending = qm::Shared<ProbeResult>::run(
        qm::probeNodeCapped({"n", "127.0.0.1", server.port(), std::nullopt, {}, 0}, token));
    // Sets the wall clock forward without advance(), like a machine waking from sleep. The time
    // limits of the single stages do not fire, as the 12000 ms row still gets its latency, so the
    // abort comes from comparing wall times.
    clock.setNowUtcMs(clock.nowUtcMs() + GetParam().wallJump.count());
    const auto result = await(pending);
    EXPECT_EQ(result.error == ProbeFailure::Aborted, GetParam().aborted);
    EXPECT_EQ(result.latencyMs.has_value(), !GetParam().aborted);
}

INSTANTIATE_TEST_SUITE_P(Table, ProbeCapTest, testing::ValuesIn(kCapCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
