/*
 * Turns an engine configuration into the nodes a probe can reach and the groups that name them.
 * parseEncodedInventory decodes the text and hands the tree to parseNodeInventory, which reads
 * each node's TLS details through probeServerName and readAlpn and stores the result in a
 * NodeInventory. collectCandidates then walks that inventory from one group down to its nodes.
 * Malformed structure refuses the whole configuration, while a node that merely lacks a usable
 * server or port is left out.
 */
#include "app/connection/config_inventory.h"

#include "common/base64.h"
#include "common/utf8.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace qm {
namespace {

const QStringList kProbeNodeTypes{"anytls", "trojan", "vless", "vmess", "shadowsocks", "shadowtls", "http", "socks"};

// Any of these means the certificate is pinned or hidden in a way a plain handshake cannot check.
constexpr const char* kUncheckableTlsKeys[] = {"certificate", "certificate_path", "certificate_public_key_sha256",
                                               "reality", "ech"};

bool isGroupType(const QString& type) {
    return type == u"selector" || type == u"urltest";
}

std::optional<QString> textOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : textOf(*it);
}

bool isIpLiteral(const QString& server) {
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    return server.contains(u':') || digitsAndDots.match(server).hasMatch();
}

}  // namespace

const NodeEndpoint* NodeInventory::endpoint(const QString& tag) const {
    const auto it = m_endpointByTag.constFind(tag);
    // Points into the vector, so the pointer holds only until the next addEndpoint; group() has
    // the same limit with addGroup.
    return it == m_endpointByTag.cend() ? nullptr : &m_endpoints[*it];
}

const NodeGroup* NodeInventory::group(const QString& tag) const {
    const auto it = m_groupByTag.constFind(tag);
    return it == m_groupByTag.cend() ? nullptr : &m_groups[*it];
}

void NodeInventory::addEndpoint(NodeEndpoint endpoint) {
    // The size before the push is the position the new element gets. The tag has to be read before
    // the endpoint is moved away. Positions are stored rather than pointers because a growing
    // vector moves its elements.
    m_endpointByTag.insert(endpoint.tag, m_endpoints.size());
    m_endpoints.push_back(std::move(endpoint));
}

void NodeInventory::addGroup(NodeGroup group) {
    m_groupByTag.insert(group.tag, m_groups.size());
    m_groups.push_back(std::move(group));
}

Result<std::optional<NodeInventory>> parseNodeInventory(const Json& config) {
    // find is called only on an object; for anything else the next line stops at its first test,
    // before the iterator is used.
    const auto outbounds = config.is_object() ? config.find("outbounds") : config.end();
    if (!config.is_object() || outbounds == config.end() || !outbounds->is_array()) return std::nullopt;

    NodeInventory inventory;
    QSet<QString> seen;
    int index = -1;
    for (const auto& outbound : *outbounds) {
        // Counted before any skip, so groups and left-out outbounds take up numbers too: a trojan
        // node after a selector and a direct outbound gets index 2.
        ++index;
        if (!outbound.is_object()) return std::nullopt;
        const auto tag = textAt(outbound, "tag");
        const auto type = textAt(outbound, "type");
        // Groups refer to outbounds by tag, so a repeated tag would make a member ambiguous.
        if (!tag || tag->isEmpty() || !type || seen.contains(*tag)) return std::nullopt;
        seen.insert(*tag);

        if (isGroupType(*type)) {
            const auto members = outbound.find("outbounds");
            if (members == outbound.end() || !members->is_array()) return std::nullopt;
            NodeGroup group{*tag, *type, {}};
            for (const auto& member : *members) {
                const auto text = textOf(member);
                if (!text) return std::nullopt;
                group.members << *text;
            }
            inventory.addGroup(std::move(group));
        } else if (kProbeNodeTypes.contains(*type)) {
            const auto server = textAt(outbound, "server");
            const auto port = outbound.find("server_port");
            // Only this node is dropped. A group may still list its tag, which collectCandidates
            // then passes over.
            if (!server || server->isEmpty() || port == outbound.end() || !port->is_number_integer()) continue;
            // An unsigned value above INT64_MAX would turn negative in a plain conversion, so it
            // is capped first: 2^64 - 1 becomes INT64_MAX, not -1.
            const std::int64_t portNumber = port->is_number_unsigned()
                                                ? std::int64_t(std::min<std::uint64_t>(port->get<std::uint64_t>(), INT64_MAX))
                                                : port->get<std::int64_t>();
            if (portNumber <= 0) continue;
            auto alpn = readAlpn(outbound);
            // An error, unlike the empty optional of the returns above, so callers can tell the
            // two apart.
            if (!alpn) return alpn.error();
            inventory.addEndpoint({*tag, *server, portNumber, probeServerName(outbound, *server), std::move(*alpn), index});
        }
    }
    return std::optional(std::move(inventory));
}

Result<Json> decodeEngineConfig(QStringView encoded) {
    const auto bytes = decodeBase64(encoded);
    if (!bytes) return bytes.error();
    const auto text = decodeUtf8(*bytes);
    if (!text) return text.error();
    auto json = parseJson(text->toUtf8());
    if (!json) return json.error();
    if (!json->is_object()) return Error::format(QStringLiteral("engine configuration is not an object"));
    return json;
}

QString encodeEngineConfig(const Json& config) {
    return QString::fromLatin1(encodeBase64(encodeJson(config)));
}

std::optional<NodeInventory> parseEncodedInventory(QStringView encoded) {
    const auto config = decodeEngineConfig(encoded);
    if (!config) return std::nullopt;
    auto inventory = parseNodeInventory(*config);
    if (!inventory) return std::nullopt;
    // The result holds an optional of its own, so a malformed configuration comes out as none here
    // too.
    return std::move(*inventory);
}

std::optional<QString> probeServerName(const Json& outbound, const QString& server) {
    const auto tls = outbound.find("tls");
    if (tls == outbound.end() || !tls->is_object()) return std::nullopt;
    // TLS has to be switched on explicitly: a missing "enabled" reads as null, and the text "true"
    // is not the boolean either.
    if (tls->value("enabled", Json()) != Json(true)) return std::nullopt;
    if (tls->value("insecure", Json()) == Json(true)) return std::nullopt;
    for (const char* key : kUncheckableTlsKeys) {
        // The presence of the key is enough, whatever its value: a "reality" object with "enabled"
        // false still gives none.
        if (tls->contains(key)) return std::nullopt;
    }
    if (const auto name = textAt(*tls, "server_name"); name && !name->isEmpty()) return name;
    // Without a "server_name" the server itself is the name to verify, but only when it is a host
    // name.
    if (isIpLiteral(server)) return std::nullopt;
    return server;
}

Result<QStringList> readAlpn(const Json& outbound) {
    const auto tls = outbound.find("tls");
    if (tls == outbound.end() || !tls->is_object()) return QStringList();
    const auto alpn = tls->find("alpn");
    if (alpn == tls->end()) return QStringList();
    if (alpn->is_array()) {
        QStringList protocols;
        for (const auto& protocol : *alpn) {
            const auto text = textOf(protocol);
            if (!text) return Error::format(QStringLiteral("alpn holds a value that is not a text"));
            protocols << *text;
        }
        return protocols;
    }
    // A single text counts as a list of one. Other kinds and the empty text mean no protocols,
    // whereas a wrong element inside a list is an error.
    if (const auto text = textOf(*alpn); text && !text->isEmpty()) return QStringList{*text};
    return QStringList();
}

std::vector<NodeEndpoint> collectCandidates(const NodeInventory& inventory, const QString& entry,
                                            const std::function<bool(const QString&)>& skip) {
    std::vector<NodeEndpoint> collected;
    // An entry that names a node instead of a group gives an empty result.
    if (!inventory.group(entry)) return collected;
    QSet<QString> visitedGroups;
    QSet<QString> collectedTags;
    const std::function<void(const QString&)> visit = [&](const QString& tag) {
        if (const auto* group = inventory.group(tag)) {
            // Ends the recursion when groups contain each other, as with a holding b and b holding
            // a. The tag is recorded before `skip` is asked, so each group is asked about once.
            if (visitedGroups.contains(tag)) return;
            visitedGroups.insert(tag);
            if (skip && skip(tag)) return;
            for (const auto& member : group->members) visit(member);
        } else if (const auto* endpoint = inventory.endpoint(tag); endpoint && !collectedTags.contains(tag)) {
            collectedTags.insert(tag);
            collected.push_back(*endpoint);
        }
    };
    visit(entry);
    return collected;
}

QString probeKey(const NodeEndpoint& endpoint) {
    // A missing name leaves the last part empty, as in "host|443|", so it gives the same key as an
    // empty one.
    return endpoint.server + u'|' + QString::number(endpoint.port) + u'|' + endpoint.serverName.value_or(QString());
}

}  // namespace qm
