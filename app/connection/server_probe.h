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

// "zone" in lower case under the service's server domain, else "addr"; empty when both are.
QString serverHost(const Json& server, const QString& serverDomain);

// Equal hosts share one probe.
QString serverProbeTaskKey(const QString& host, quint16 port = kServerProbePort);

// Round after round, one server of each country, so every country gets a result early.
std::vector<Json> interleaveByCountry(const std::vector<Json>& servers);

// The TCP connect time in whole milliseconds (name resolution included), or none.
QCoro::Task<std::optional<std::int64_t>> probeServer(QString host, std::shared_ptr<CancelToken> token,
                                                     quint16 port = kServerProbePort);

// probeServer in the low lane of the shared queue; none at once for an empty host.
QCoro::Task<std::optional<std::int64_t>> queueServerProbe(QString host, std::shared_ptr<CancelToken> group,
                                                          quint16 port = kServerProbePort);

// Probes every server and reports each to `onResult` unless the group was aborted meanwhile;
// ends when every server was answered.
QCoro::Task<> probeServers(std::vector<Json> servers, std::shared_ptr<CancelToken> group, QString serverDomain,
                           ServerProbeCallback onResult, quint16 port = kServerProbePort);

}  // namespace qm
