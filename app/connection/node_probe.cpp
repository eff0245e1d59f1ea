/*
 * Measures whether a node can be reached and how fast. probeNode() opens a TCP connection and,
 * given a server name, does a TLS handshake on top, with both steps raced against their own
 * timeout and a cancel token. Failures come back as a ProbeResult, which healthOf() reduces to
 * reachable or not. probeNodeCapped() wraps this and discards results that took implausibly long.
 */
#include "app/connection/node_probe.h"

#include "app/connection/probe_connection.h"
#include "app/connection/probe_race.h"
#include "common/async.h"
#include "common/clock.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr Millis kTcpTimeout = 3s;
constexpr Millis kTlsTimeout = 4s;
// The two timeouts add up to 7 s, so a probe past 12 s was held up by something else, such as a
// sleep of the computer.
constexpr Millis kProbeCap = 12s;

ProbeResult failed(ProbeFailure failure) {
    return {std::nullopt, std::nullopt, failure};
}

}  // namespace

NodeHealth healthOf(const ProbeResult& result) {
    // tlsOk is none when no handshake was tried, and that counts as reachable; a failed handshake
    // makes the node unreachable even though a latency is present.
    if (!result.latencyMs || result.tlsOk == false) return {};
    return {true, *result.latencyMs};
}

QString nodeProbeTaskKey(const NodeEndpoint& endpoint) {
    return QStringLiteral("node|") + probeKey(endpoint) + u'|' + endpoint.alpn.join(u',') + QStringLiteral("|true");
}

QCoro::Task<ProbeResult> probeNode(QString server, std::int64_t port, std::shared_ptr<CancelToken> token,
                                   QStringList alpn, std::optional<QString> serverName) {
    // A port past 65535 cannot be connected to; it must not wrap around to another port.
    if (server.isEmpty() || port < 1 || port > 65535) co_return failed(ProbeFailure::TcpError);
    // From here on token is not null, so the checks below can use it directly.
    if (!token) token = std::make_shared<CancelToken>();

    Clock& clock = Clock::instance();
    const Millis started = clock.monotonic();
    CancellableConnection connection(token);
    if (token->cancelled()) co_return failed(ProbeFailure::Aborted);

    try {
        connection->connectTo(server, quint16(port));
        auto tcpRace = raceWithTimeout<bool>(connection->connected(), kTcpTimeout, token);
        const auto tcp = co_await tcpRace;
        switch (tcp.failure) {
        case RaceFailure::None: break;
        case RaceFailure::Timeout: co_return failed(ProbeFailure::TcpTimeout);
        case RaceFailure::Aborted: co_return failed(ProbeFailure::Aborted);
        case RaceFailure::Error: co_return failed(token->cancelled() ? ProbeFailure::Aborted : ProbeFailure::TcpError);
        }
        // Taken before the handshake starts, so latencies with and without TLS can be compared.
        const auto latency = std::chrono::duration_cast<Millis>(clock.monotonic() - started).count();
        if (!serverName || serverName->isEmpty()) co_return ProbeResult{latency, std::nullopt, std::nullopt};

        connection->startTls(*serverName, alpn);
        auto tlsRace = raceWithTimeout<bool>(connection->encrypted(), kTlsTimeout, token);
        const auto tls = co_await tlsRace;
        switch (tls.failure) {
        case RaceFailure::None: co_return ProbeResult{latency, true, std::nullopt};
        case RaceFailure::Aborted: co_return failed(ProbeFailure::Aborted);
        case RaceFailure::Timeout: co_return ProbeResult{latency, false, ProbeFailure::TlsTimeout};
        case RaceFailure::Error:
            if (token->cancelled()) co_return failed(ProbeFailure::Aborted);  // closing the socket failed the handshake
            co_return ProbeResult{latency, false, ProbeFailure::TlsError};
        }
    } catch (...) {
        logEscaped("probeNode", std::current_exception());
    }
    // Reached after an exception: a cancelled token explains the failure, otherwise it counts as a
    // TCP error.
    co_return failed(token->cancelled() ? ProbeFailure::Aborted : ProbeFailure::TcpError);
}

QCoro::Task<ProbeResult> probeNodeCapped(NodeEndpoint endpoint, std::shared_ptr<CancelToken> token) {
    Clock& clock = Clock::instance();
    const std::int64_t wallStart = clock.nowUtcMs();
    const Millis started = clock.monotonic();
    auto probe = probeNode(endpoint.server, endpoint.port, std::move(token), endpoint.alpn, endpoint.serverName);
    auto result = co_await probe;
    // Both clocks are checked because the monotonic one may stand still during a sleep while the
    // wall clock jumps ahead.
    if (clock.monotonic() - started > kProbeCap || clock.nowUtcMs() - wallStart > kProbeCap.count()) {
        co_return failed(ProbeFailure::Aborted);
    }
    co_return result;
}

}  // namespace qm
