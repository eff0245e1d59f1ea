#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm::netext {

struct IPv4Route {
    QString destinationAddress;
    QString subnetMask;
    static IPv4Route defaultRoute() { return {QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0")}; }
    bool operator==(const IPv4Route&) const = default;
};

struct IPv4Settings {
    QStringList addresses;
    QStringList subnetMasks;  // one per address
    QList<IPv4Route> includedRoutes;
    QList<IPv4Route> excludedRoutes;
    bool operator==(const IPv4Settings&) const = default;
};

struct IPv6Route {
    QString destinationAddress;
    int networkPrefixLength = 0;
    static IPv6Route defaultRoute() { return {QStringLiteral("::"), 0}; }
    bool operator==(const IPv6Route&) const = default;
};

struct IPv6Settings {
    QStringList addresses;
    QList<int> networkPrefixLengths;  // one per address
    QList<IPv6Route> includedRoutes;
    QList<IPv6Route> excludedRoutes;
    bool operator==(const IPv6Settings&) const = default;
};

struct DnsSettings {
    QStringList servers;
    QStringList matchDomains;  // [""] matches every domain
    bool matchDomainsNoSearch = false;
    bool operator==(const DnsSettings&) const = default;
};

struct ProxyServer {
    QString address;
    int port = 0;
    bool operator==(const ProxyServer&) const = default;
};

struct ProxySettings {
    std::optional<ProxyServer> httpServer;
    std::optional<ProxyServer> httpsServer;
    bool httpEnabled = false;
    bool httpsEnabled = false;
    bool operator==(const ProxySettings&) const = default;
};

// What a packet-tunnel provider asks the system to apply to its tunnel interface.
struct TunnelNetworkSettings {
    QString tunnelRemoteAddress;
    std::optional<int> mtu;
    std::optional<DnsSettings> dns;
    std::optional<IPv4Settings> ipv4;
    std::optional<IPv6Settings> ipv6;
    std::optional<ProxySettings> proxy;
    bool operator==(const TunnelNetworkSettings&) const = default;
};

nlohmann::ordered_json toJson(const TunnelNetworkSettings& settings);
std::optional<TunnelNetworkSettings> networkSettingsFromJson(const nlohmann::ordered_json& json);

// What the system refuses to apply: addresses that are not of their family, masks that are not
// contiguous, prefix lengths or an MTU out of range, mismatched address and mask lists, proxy
// ports out of range. nullopt when the settings can be applied.
std::optional<QString> rejectionOf(const TunnelNetworkSettings& settings);

}  // namespace qm::netext
