#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

// One proxy node of the engine configuration that a probe can reach.
struct NodeEndpoint {
    QString tag;
    QString server;
    std::int64_t port = 0;
    std::optional<QString> serverName;  // none: the probe stops after TCP
    QStringList alpn;
    int index = 0;  // position in "outbounds"; the last tie-break wherever nodes are ordered

    bool operator==(const NodeEndpoint&) const = default;
};

// A "selector" or "urltest" outbound.
struct NodeGroup {
    QString tag;
    QString type;
    QStringList members;

    bool operator==(const NodeGroup&) const = default;
};

// The probe-able nodes and the groups of one engine configuration.
class NodeInventory {
public:
    const std::vector<NodeEndpoint>& endpoints() const { return m_endpoints; }
    // In the order the groups appear in "outbounds".
    const std::vector<NodeGroup>& groups() const { return m_groups; }

    const NodeEndpoint* endpoint(const QString& tag) const;
    const NodeGroup* group(const QString& tag) const;

    void addEndpoint(NodeEndpoint endpoint);
    void addGroup(NodeGroup group);

private:
    std::vector<NodeEndpoint> m_endpoints;
    std::vector<NodeGroup> m_groups;
    QHash<QString, std::size_t> m_endpointByTag;
    QHash<QString, std::size_t> m_groupByTag;
};

// Records are shared by nodes with the same server, port and TLS name.
QString probeKey(const NodeEndpoint& endpoint);

// None when "outbounds" or any outbound in it is malformed, so a half-read configuration is
// never probed or reordered. A failure when an "alpn" list holds anything but texts.
Result<std::optional<NodeInventory>> parseNodeInventory(const Json& config);

// base64, strict UTF-8, then a JSON object; none on any failure, the one above included.
std::optional<NodeInventory> parseEncodedInventory(QStringView encoded);

// The engine configuration travels inside the app as base64 of its UTF-8 JSON text.
Result<Json> decodeEngineConfig(QStringView encoded);
QString encodeEngineConfig(const Json& config);

// The TLS name a probe verifies, or none when the node's TLS cannot be checked that way.
std::optional<QString> probeServerName(const Json& outbound, const QString& server);
Result<QStringList> readAlpn(const Json& outbound);

// The nodes reachable from the group `entry`, each once, in the order first reached; groups
// that `skip` answers true for (the entry too) are not entered.
std::vector<NodeEndpoint> collectCandidates(const NodeInventory& inventory, const QString& entry,
                                            const std::function<bool(const QString&)>& skip = {});

}  // namespace qm
