/*
 * Moves tunnel settings to and from JSON and decides whether their values are acceptable. Reading
 * and judging are separate steps: networkSettingsFromJson() refuses only a wrong shape, such as an
 * address list holding a number, and lets missing or odd values through as empty strings, zeros or
 * clamped numbers. rejectionOf() then looks at the values and returns the reason for the first one
 * it refuses. Settings that come in as JSON therefore need both, in that order.
 */
#include "platform/netext/tunnel_network_settings.h"

#include <QHostAddress>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qm::netext {

namespace {

using Json = nlohmann::ordered_json;

Json texts(const QStringList& list) {
    Json array = Json::array();
    for (const QString& item : list) array.push_back(item.toStdString());
    return array;
}

// Absent and malformed differ: a missing key gives an empty list, while a value that is no array,
// or an array with one non-string item, gives nullopt and makes the caller refuse the whole
// settings.
std::optional<QStringList> textsFrom(const Json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end()) return QStringList{};
    if (!found->is_array()) return std::nullopt;
    QStringList list;
    for (const auto& item : *found) {
        if (!item.is_string()) return std::nullopt;
        list.append(QString::fromStdString(item.get<std::string>()));
    }
    return list;
}

// Missing and mistyped values both become an empty string, which rejectionOf() refuses wherever it
// checks for an address.
QString text(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The value must be an integer, which callers test first. Clamping keeps a huge number from
// wrapping into range: 4294968796 cast to int would be 1500, a valid MTU, but here it becomes
// 2147483647 and is refused. Unsigned values have their own branch because those above the int64
// range would turn negative in the other.
int clampedInt(const Json& value) {
    // A number beyond int's range stays beyond every limit the settings are checked against.
    if (value.is_number_unsigned()) return int(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<int>::max()));
    return int(std::clamp<std::int64_t>(value.get<std::int64_t>(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Missing, fractional and non-numeric values read as 0.
int integer(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_number_integer() ? clampedInt(*found) : 0;
}

// Only a JSON true counts; the number 1 and the string "true" read as false.
bool boolean(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

Json routes4(const QList<IPv4Route>& routes) {
    Json array = Json::array();
    for (const auto& r : routes) array.push_back({{"destinationAddress", r.destinationAddress.toStdString()}, {"subnetMask", r.subnetMask.toStdString()}});
    return array;
}

Json routes6(const QList<IPv6Route>& routes) {
    Json array = Json::array();
    for (const auto& r : routes) array.push_back({{"destinationAddress", r.destinationAddress.toStdString()}, {"networkPrefixLength", r.networkPrefixLength}});
    return array;
}

QList<IPv4Route> routes4From(const Json& json, const char* key) {
    QList<IPv4Route> routes;
    // The key is tested first because operator[] on a const Json requires it to exist. Unlike in
    // textsFrom(), a value that is no array simply means no routes.
    if (!json.contains(key) || !json[key].is_array()) return routes;
    // An item that is no object yields empty texts, because find() on it returns end();
    // rejectionOf() refuses such a route.
    for (const auto& item : json[key]) routes.append({text(item, "destinationAddress"), text(item, "subnetMask")});
    return routes;
}

QList<IPv6Route> routes6From(const Json& json, const char* key) {
    QList<IPv6Route> routes;
    if (!json.contains(key) || !json[key].is_array()) return routes;
    for (const auto& item : json[key]) routes.append({text(item, "destinationAddress"), integer(item, "networkPrefixLength")});
    return routes;
}

Json proxyServer(const std::optional<ProxyServer>& server) {
    // Null is no object, so proxyServerFrom() reads it back as no server.
    if (!server) return nullptr;
    return {{"address", server->address.toStdString()}, {"port", server->port}};
}

std::optional<ProxyServer> proxyServerFrom(const Json& json, const char* key) {
    if (!json.contains(key) || !json[key].is_object()) return std::nullopt;
    return ProxyServer{text(json[key], "address"), integer(json[key], "port")};
}

// The family is compared because setAddress() accepts both IPv4 and IPv6 text.
bool isAddress(const QString& text, QAbstractSocket::NetworkLayerProtocol family) {
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == family;
}

bool isMask(const QString& text) {
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol) return false;
    const quint32 mask = address.toIPv4Address();
    return (~mask & (~mask + 1)) == 0;  // ones then zeros only
}

}  // namespace

Json toJson(const TunnelNetworkSettings& settings) {
    Json json = {{"tunnelRemoteAddress", settings.tunnelRemoteAddress.toStdString()}};
    // An unset MTU is written as null, whereas unset sections below are left out; the reader takes
    // both as unset.
    json["mtu"] = settings.mtu ? Json(*settings.mtu) : Json(nullptr);
    if (settings.dns)
        json["dns"] = {{"servers", texts(settings.dns->servers)}, {"matchDomains", texts(settings.dns->matchDomains)},
                       {"matchDomainsNoSearch", settings.dns->matchDomainsNoSearch}};
    if (settings.ipv4)
        json["ipv4"] = {{"addresses", texts(settings.ipv4->addresses)}, {"subnetMasks", texts(settings.ipv4->subnetMasks)},
                        {"includedRoutes", routes4(settings.ipv4->includedRoutes)}, {"excludedRoutes", routes4(settings.ipv4->excludedRoutes)}};
    if (settings.ipv6) {
        Json prefixes = Json::array();
        for (int prefix : settings.ipv6->networkPrefixLengths) prefixes.push_back(prefix);
        json["ipv6"] = {{"addresses", texts(settings.ipv6->addresses)}, {"networkPrefixLengths", prefixes},
                        {"includedRoutes", routes6(settings.ipv6->includedRoutes)}, {"excludedRoutes", routes6(settings.ipv6->excludedRoutes)}};
    }
    if (settings.proxy)
        json["proxy"] = {{"httpServer", proxyServer(settings.proxy->httpServer)}, {"httpsServer", proxyServer(settings.proxy->httpsServer)},
                         {"httpEnabled", settings.proxy->httpEnabled}, {"httpsEnabled", settings.proxy->httpsEnabled}};
    return json;
}

// A section that is missing or not an object stays unset without an error. Inside a section that
// is present, a malformed list of addresses, masks, prefix lengths, DNS servers or domains refuses
// the settings as a whole.
std::optional<TunnelNetworkSettings> networkSettingsFromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    TunnelNetworkSettings settings;
    settings.tunnelRemoteAddress = text(json, "tunnelRemoteAddress");
    if (json.contains("mtu") && json["mtu"].is_number_integer()) settings.mtu = clampedInt(json["mtu"]);
    if (json.contains("dns") && json["dns"].is_object()) {
        const auto servers = textsFrom(json["dns"], "servers");
        const auto domains = textsFrom(json["dns"], "matchDomains");
        if (!servers || !domains) return std::nullopt;
        settings.dns = DnsSettings{*servers, *domains, boolean(json["dns"], "matchDomainsNoSearch")};
    }
    if (json.contains("ipv4") && json["ipv4"].is_object()) {
        const Json& v4 = json["ipv4"];
        const auto addresses = textsFrom(v4, "addresses");
        const auto masks = textsFrom(v4, "subnetMasks");
        if (!addresses || !masks) return std::nullopt;
        settings.ipv4 = IPv4Settings{*addresses, *masks, routes4From(v4, "includedRoutes"), routes4From(v4, "excludedRoutes")};
    }
    if (json.contains("ipv6") && json["ipv6"].is_object()) {
        const Json& v6 = json["ipv6"];
        const auto addresses = textsFrom(v6, "addresses");
        if (!addresses) return std::nullopt;
        // Stays empty when the lengths are missing; rejectionOf() then refuses the section because
        // the lists do not pair up.
        QList<int> prefixes;
        if (v6.contains("networkPrefixLengths") && v6["networkPrefixLengths"].is_array()) {
            for (const auto& item : v6["networkPrefixLengths"]) {
                if (!item.is_number_integer()) return std::nullopt;
                prefixes.append(clampedInt(item));
            }
        }
        settings.ipv6 = IPv6Settings{*addresses, prefixes, routes6From(v6, "includedRoutes"), routes6From(v6, "excludedRoutes")};
    }
    if (json.contains("proxy") && json["proxy"].is_object()) {
        const Json& proxy = json["proxy"];
        settings.proxy = ProxySettings{proxyServerFrom(proxy, "httpServer"), proxyServerFrom(proxy, "httpsServer"),
                                       boolean(proxy, "httpEnabled"), boolean(proxy, "httpsEnabled")};
    }
    return settings;
}

// Gives the text of the first problem found, nullopt when there is none. TunDevice builds on these
// checks: it pairs the lists by index and turns masks into prefixes by counting their one bits.
std::optional<QString> rejectionOf(const TunnelNetworkSettings& settings) {
    const auto v4 = QAbstractSocket::IPv4Protocol;
    const auto v6 = QAbstractSocket::IPv6Protocol;
    if (!isAddress(settings.tunnelRemoteAddress, v4) && !isAddress(settings.tunnelRemoteAddress, v6))
        return QStringLiteral("Invalid tunnel remote address: ") + settings.tunnelRemoteAddress;
    // Both limits are themselves allowed, and an oversized number stays above the upper one after
    // clamping.
    if (settings.mtu && (*settings.mtu < 68 || *settings.mtu > 65535)) return QStringLiteral("Invalid MTU: %1").arg(*settings.mtu);
    if (settings.dns) {
        if (settings.dns->servers.isEmpty()) return QStringLiteral("DNS settings without servers");
        for (const QString& server : settings.dns->servers) {
            if (!isAddress(server, v4) && !isAddress(server, v6)) return QStringLiteral("Invalid DNS server address: ") + server;
        }
    }
    if (settings.ipv4) {
        const auto& s = *settings.ipv4;
        // A section that is present but empty is refused too, so settings without IPv4 must leave
        // the section unset.
        if (s.addresses.isEmpty() || s.addresses.size() != s.subnetMasks.size())
            return QStringLiteral("IPv4 addresses and subnet masks do not pair up");
        for (const QString& address : s.addresses) {
            if (!isAddress(address, v4)) return QStringLiteral("Invalid IPv4 address: ") + address;
        }
        for (const QString& mask : s.subnetMasks) {
            if (!isMask(mask)) return QStringLiteral("Invalid IPv4 subnet mask: ") + mask;
        }
        // Excluded routes are held to the same checks, although TunDevice applies only the
        // included ones.
        for (const auto& route : s.includedRoutes + s.excludedRoutes) {
            if (!isAddress(route.destinationAddress, v4) || !isMask(route.subnetMask))
                return QStringLiteral("Invalid IPv4 route: ") + route.destinationAddress + QLatin1Char('/') + route.subnetMask;
        }
    }
    if (settings.ipv6) {
        const auto& s = *settings.ipv6;
        if (s.addresses.isEmpty() || s.addresses.size() != s.networkPrefixLengths.size())
            return QStringLiteral("IPv6 addresses and prefix lengths do not pair up");
        for (const QString& address : s.addresses) {
            if (!isAddress(address, v6)) return QStringLiteral("Invalid IPv6 address: ") + address;
        }
        for (int prefix : s.networkPrefixLengths) {
            // 0 covers the whole address space and 128 a single address; both are accepted.
            if (prefix < 0 || prefix > 128) return QStringLiteral("Invalid IPv6 prefix length: %1").arg(prefix);
        }
        for (const auto& route : s.includedRoutes + s.excludedRoutes) {
            if (!isAddress(route.destinationAddress, v6) || route.networkPrefixLength < 0 || route.networkPrefixLength > 128)
                return QStringLiteral("Invalid IPv6 route: %1/%2").arg(route.destinationAddress).arg(route.networkPrefixLength);
        }
    }
    if (settings.proxy) {
        for (const auto& server : {settings.proxy->httpServer, settings.proxy->httpsServer}) {
            // A server that is given is checked even when its enabled flag is false.
            if (server && (server->port < 0 || server->port > 65535)) return QStringLiteral("Invalid proxy port: %1").arg(server->port);
        }
    }
    return std::nullopt;
}

}  // namespace qm::netext
