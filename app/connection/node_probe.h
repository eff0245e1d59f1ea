#pragma once

#include "app/connection/cancel_token.h"
#include "app/connection/config_inventory.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace qm {

enum class ProbeFailure { TcpError, TcpTimeout, TlsTimeout, TlsError, Aborted };

// What one node probe found. The latency runs from the start of the probe until TCP stood
// (name resolution included, the handshake not).
struct ProbeResult {
    std::optional<std::int64_t> latencyMs;
    std::optional<bool> tlsOk;  // none: no handshake was tried
    std::optional<ProbeFailure> error;

    bool operator==(const ProbeResult&) const = default;
};

struct NodeHealth {
    bool reachable = false;
    std::int64_t latencyMs = 0;  // meaningful only when reachable

    bool operator==(const NodeHealth&) const = default;
};

// Reachable when TCP stood and no handshake failed.
NodeHealth healthOf(const ProbeResult& result);

// Probes also differ by their ALPN offer, so they are queued under this key.
QString nodeProbeTaskKey(const NodeEndpoint& endpoint);

// Connects, handshakes when `serverName` is set and not empty, closes; never fails.
QCoro::Task<ProbeResult> probeNode(QString server, std::int64_t port, std::shared_ptr<CancelToken> token,
                                   QStringList alpn, std::optional<QString> serverName);

// probeNode of the endpoint, with any probe that took over 12 s (by the stopwatch or by the
// wall clock, which jumps across a sleep of the computer) counted as aborted.
QCoro::Task<ProbeResult> probeNodeCapped(NodeEndpoint endpoint, std::shared_ptr<CancelToken> token);

}  // namespace qm
