#pragma once

#include "app/connection/cancel_token.h"
#include "common/json.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// The service's servers are probed on their HTTPS port.
inline constexpr quint16 kServerProbePort = 443;

using ServerProbeCallback = std::function<void(const Json& server, std::optional<std::int64_t> latencyMs)>;

struct ServerEndpoint {
    QString host;  // empty: nothing to probe
    quint16 port = kServerProbePort;

    bool operator==(const ServerEndpoint&) const = default;
};

// "zone" in lower case under the service's server domain, on `port`; without a zone or a
// domain, "addr", on the port it names itself (a local demo's servers listen on loopback
// ports) or else on `port`.
ServerEndpoint serverEndpoint(const Json& server, const QString& serverDomain, quint16 port = kServerProbePort);

// Equal hosts share one probe.
QString serverProbeTaskKey(const QString& host, quint16 port = kServerProbePort);

// Round after round, one server of each country, so every country gets a result early.
std::vector<Json> interleaveByCountry(std::vector<Json> servers);

// The TCP connect time in whole milliseconds (name resolution included), or none.
QCoro::Task<std::optional<std::int64_t>> probeServer(QString host, std::shared_ptr<CancelToken> token,
                                                     quint16 port = kServerProbePort);

// probeServer in the low lane of the shared queue; none at once for an empty host.
QCoro::Task<std::optional<std::int64_t>> queueServerProbe(QString host, std::shared_ptr<CancelToken> group,
                                                          quint16 port = kServerProbePort);

// Probes every server at its serverEndpoint and reports each to `onResult` unless the group
// was aborted meanwhile; ends when every server was answered.
QCoro::Task<> probeServers(std::vector<Json> servers, std::shared_ptr<CancelToken> group, QString serverDomain,
                           ServerProbeCallback onResult, quint16 port = kServerProbePort);

}  // namespace qm
