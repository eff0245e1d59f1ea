/*
 * Measures how long a TCP connection to each server takes and reports the result server by server.
 * probeServers mixes the countries, groups the servers by endpoint and starts one coroutine per
 * endpoint; each goes through the shared queue, which runs probeServer, and then passes the one
 * latency to every server of its group. The host and port form the key both for this grouping and
 * for the queue. The group's token goes down to the queue and is checked again before each report.
 */
#include "app/connection/server_probe.h"

#include "app/connection/probe_connection.h"
#include "app/connection/probe_queue.h"
#include "app/connection/probe_race.h"
#include "common/clock.h"
#include "common/utf8.h"

#include <QHash>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr Millis kConnectTimeout = 4s;

// A server that is no object, a missing key and a value that is not a string all give an empty
// text, so callers need to test only for emptiness.
QString textAt(const Json& server, const char* key) {
    const auto it = server.is_object() ? server.find(key) : server.end();
    return it != server.end() && it->is_string() ? fromStdString(it->get_ref<const std::string&>()) : QString();
}

// One probe for every server at one endpoint; each is reported unless the group was aborted.
QCoro::Task<> probeEndpoint(ServerEndpoint endpoint, std::vector<Json> servers, std::shared_ptr<CancelToken> group,
                            ServerProbeCallback onResult) {
    auto probe = queueServerProbe(endpoint.host, group, endpoint.port);
    const auto latency = co_await probe;
    for (const auto& server : servers) {
        // Checked before each report, not once, because a callback may itself cancel the group;
        // the remaining servers then get no report.
        if (group->cancelled()) co_return;
        onResult(server, latency);
    }
}

}  // namespace

// A zone wins over "addr": zone "FRA" under the domain "d" gives host "fra.d". If both the zone
// and "addr" are absent the host is empty, which the probes answer with none.
ServerEndpoint serverEndpoint(const Json& server, const QString& serverDomain, quint16 port) {
    const QString zone = textAt(server, "zone");
    if (!zone.isEmpty() && !serverDomain.isEmpty()) return {zone.toLower() + u'.' + serverDomain, port};
    const QString addr = textAt(server, "addr");
    // "host:port"; more than one ':' is an IPv6 address without a port.
    if (addr.count(u':') == 1) {
        bool ok = false;
        const uint own = addr.section(u':', 1).toUInt(&ok);
        // The range check comes before the narrowing to quint16, so the port taken is the number
        // that was written.
        if (ok && own >= 1 && own <= 65535) return {addr.section(u':', 0, 0), quint16(own)};
    }
    return {addr, port};
}

// The port is part of the key, so one host on two ports counts as two probes.
QString serverProbeTaskKey(const QString& host, quint16 port) {
    return QStringLiteral("tcp|") + host + u'|' + QString::number(port);
}

// Countries keep the order in which they first appear: A1 A2 A3 B1 C1 C2 becomes A1 B1 C1 A2 C2
// A3. Servers without a country form one group together. The groups hold pointers into `servers`,
// which must therefore not grow or shrink until the last one is moved out.
std::vector<Json> interleaveByCountry(std::vector<Json> servers) {
    std::vector<std::vector<Json*>> groups;
    QHash<QString, std::size_t> groupOf;
    for (auto& server : servers) {
        const QString country = textAt(server, "country");
        const auto it = groupOf.constFind(country);
        if (it == groupOf.cend()) {
            groupOf.insert(country, groups.size());
            groups.push_back({&server});
        } else {
            groups[*it].push_back(&server);
        }
    }
    // Nothing has been moved out yet, so an empty list or a single country goes back as it came.
    if (groups.size() <= 1) return servers;
    std::vector<Json> ordered;
    ordered.reserve(servers.size());
    for (std::size_t round = 0; ordered.size() < servers.size(); ++round) {
        for (const auto& group : groups) {
            if (round < group.size()) ordered.push_back(std::move(*group[round]));
        }
    }
    return ordered;
}

QCoro::Task<std::optional<std::int64_t>> probeServer(QString host, std::shared_ptr<CancelToken> token, quint16 port) {
    if (host.isEmpty()) co_return std::nullopt;
    if (!token) token = std::make_shared<CancelToken>();
    Clock& clock = Clock::instance();
    // The clock starts before the name lookup: a lookup of 30 ms and a connect of 45 ms give 75.
    const Millis started = clock.monotonic();
    CancellableConnection connection(token);
    // A token cancelled before the start ends the probe before any connection is opened.
    if (token->cancelled()) co_return std::nullopt;

    connection->connectTo(host, port);
    // Name resolution has no limit of its own; the 4 s start once connecting begins.
    auto resolving = raceWithTimeout<bool>(connection->hostFound(), std::nullopt, token);
    const auto resolved = co_await resolving;
    if (resolved.failure != RaceFailure::None) co_return std::nullopt;
    auto connecting = raceWithTimeout<bool>(connection->connected(), kConnectTimeout, token);
    const auto connected = co_await connecting;
    if (connected.failure != RaceFailure::None) co_return std::nullopt;
    co_return std::chrono::duration_cast<Millis>(clock.monotonic() - started).count();
}

QCoro::Task<std::optional<std::int64_t>> queueServerProbe(QString host, std::shared_ptr<CancelToken> group,
                                                          quint16 port) {
    if (host.isEmpty()) co_return std::nullopt;
    const QString key = serverProbeTaskKey(host, port);
    auto queued = sharedProbeQueue().run<std::optional<std::int64_t>>(
        std::move(group), ProbeLane::Low, key,
        [host, port](std::shared_ptr<CancelToken> token) { return probeServer(host, std::move(token), port); });
    const auto latency = co_await queued;
    // There are two layers of none: the queue gave no result, or the probe ran and got no answer.
    // Both become a plain none.
    co_return latency.value_or(std::nullopt);
}

QCoro::Task<> probeServers(std::vector<Json> servers, std::shared_ptr<CancelToken> group, QString serverDomain,
                           ServerProbeCallback onResult, quint16 port) {
    // The servers of one endpoint (a zone's, under the server domain) share one probe, so a
    // long list costs one waiting task per endpoint, not per server.
    std::vector<std::pair<ServerEndpoint, std::vector<Json>>> byEndpoint;
    QHash<QString, std::size_t> indexOf;
    for (auto& server : interleaveByCountry(std::move(servers))) {
        ServerEndpoint endpoint = serverEndpoint(server, serverDomain, port);
        // The key is taken before the endpoint is moved into the list below.
        const QString key = serverProbeTaskKey(endpoint.host, endpoint.port);
        const auto found = indexOf.constFind(key);
        if (found != indexOf.cend()) {
            byEndpoint[*found].second.push_back(std::move(server));
            continue;
        }
        // The size before the insertion is the index the new entry will have.
        indexOf.insert(key, byEndpoint.size());
        byEndpoint.emplace_back(std::move(endpoint), std::vector<Json>{});
        byEndpoint.back().second.push_back(std::move(server));
    }
    std::vector<QCoro::Task<>> pending;
    // Tasks start at once; the queue limits how many connect and keeps their order.
    for (auto& [endpoint, members] : byEndpoint) pending.push_back(probeEndpoint(endpoint, std::move(members), group, onResult));
    // Waiting in order delays no report, as each task reports by itself; it only makes this
    // coroutine end after the slowest one.
    for (auto& probe : pending) co_await probe;
}

}  // namespace qm
