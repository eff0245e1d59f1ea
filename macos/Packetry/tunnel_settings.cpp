/*
 * Translates a JSON object of tunnel options into network settings. Reading is lenient: text that
 * does not parse or a root that is not an object is an error, while a missing or unusable option
 * falls back to a default or leaves its part out. Address and route lists pass through
 * addressEntries() and then the IPv4 or IPv6 builder, which checks the prefixes for its family.
 * One switch governs DNS and both address families, another the proxy.
 */
#include "macos/Packetry/tunnel_settings.h"

#include <QStringList>

#include <charconv>
#include <climits>

namespace qm::packetry {
namespace {

using netext::IPv4Route;
using netext::IPv6Route;

// Accepts "24", "+24" and "-1", and refuses "", "+", "+-1", " 24", "24x" and numbers outside int.
// from_chars stops at the first non-digit without an error, so end has to be compared with last.
std::optional<int> signedDecimal(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    const bool plus = first != last && *first == '+';
    if (plus) ++first;
    if (plus && first != last && *first == '-') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return value;
}

bool isTrue(const Json& options, const char* key) {
    const auto it = options.find(key);
    // Strict about the type: a missing key, the number 1 and the text "true" all count as off.
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> nonEmptyText(const Json& options, const char* key) {
    const auto it = options.find(key);
    if (it == options.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<std::int64_t> integer(const Json& options, const char* key) {
    const auto it = options.find(key);
    if (it == options.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

}  // namespace

std::optional<std::vector<AddressEntry>> addressEntries(const Json& options, std::string_view key) {
    const auto it = options.find(key);
    if (it == options.end() || !it->is_array()) return std::nullopt;
    // The whole list is checked before an entry is taken. One number among the strings voids the
    // list, whereas a malformed string is merely passed over below.
    for (const auto& element : *it) {
        if (!element.is_string()) return std::nullopt;
    }
    std::vector<AddressEntry> entries;
    for (const auto& element : *it) {
        const QStringList pieces = QString::fromStdString(element.get<std::string>()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pieces.size() != 2) continue;
        if (const auto prefix = signedDecimal(pieces[1])) entries.push_back({pieces[0], *prefix});
    }
    return entries;
}

std::optional<QString> ipv4Mask(int prefix) {
    if (prefix < 0 || prefix > 32) return std::nullopt;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0. Prefix 20 shifts
    // by 12 and gives 0xFFFFF000, which prints as 255.255.240.0.
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return QStringLiteral("%1.%2.%3.%4").arg(mask >> 24).arg((mask >> 16) & 0xFF).arg((mask >> 8) & 0xFF).arg(mask & 0xFF);
}

std::optional<netext::IPv4Settings> buildIPv4Settings(const Json& options) {
    netext::IPv4Settings settings;
    for (const auto& entry : addressEntries(options, "inet4Address").value_or(std::vector<AddressEntry>{})) {
        const auto mask = ipv4Mask(entry.prefix);
        if (!mask) continue;
        // Addresses and masks are parallel lists, so they must be appended together. An entry with
        // a bad prefix is dropped from both.
        settings.addresses.append(entry.address);
        settings.subnetMasks.append(*mask);
    }
    // Without a usable interface address the whole family is left out, whatever routes the options
    // name.
    if (settings.addresses.isEmpty()) return std::nullopt;
    for (const auto& entry : addressEntries(options, "inet4RouteAddress").value_or(std::vector<AddressEntry>{})) {
        if (const auto mask = ipv4Mask(entry.prefix)) settings.includedRoutes.append({entry.address, *mask});
    }
    // This is also reached when routes were listed but none had a usable prefix, so such a list
    // ends as the default route.
    if (settings.includedRoutes.isEmpty()) settings.includedRoutes.append(IPv4Route::defaultRoute());
    settings.excludedRoutes = {{QStringLiteral("17.0.0.0"), QStringLiteral("255.0.0.0")},
                               {QStringLiteral("224.0.0.0"), QStringLiteral("240.0.0.0")}};
    return settings;
}

std::optional<netext::IPv6Settings> buildIPv6Settings(const Json& options) {
    // IPv6 settings carry the prefix length as a number, so a range check takes the place of the
    // mask conversion.
    const auto valid = [](const AddressEntry& entry) { return entry.prefix >= 0 && entry.prefix <= 128; };
    netext::IPv6Settings settings;
    for (const auto& entry : addressEntries(options, "inet6Address").value_or(std::vector<AddressEntry>{})) {
        if (!valid(entry)) continue;
        settings.addresses.append(entry.address);
        settings.networkPrefixLengths.append(entry.prefix);
    }
    if (settings.addresses.isEmpty()) return std::nullopt;
    for (const auto& entry : addressEntries(options, "inet6RouteAddress").value_or(std::vector<AddressEntry>{})) {
        if (valid(entry)) settings.includedRoutes.append({entry.address, entry.prefix});
    }
    if (settings.includedRoutes.isEmpty()) settings.includedRoutes.append(IPv6Route::defaultRoute());
    settings.excludedRoutes = {{QStringLiteral("ff00::"), 8}};
    return settings;
}

Result<netext::TunnelNetworkSettings> tunnelNetworkSettingsFrom(const QByteArray& optionsJson) {
    auto parsed = parseJson(optionsJson);
    if (!parsed) return Error::format(QStringLiteral("setUpTunnel: json parse failed: ") + parsed.error().message);
    const Json& options = *parsed;
    if (!options.is_object()) return Error::format(QStringLiteral("setUpTunnel: json root not object"));

    netext::TunnelNetworkSettings settings;
    settings.tunnelRemoteAddress = QStringLiteral("127.0.0.1");
    const auto mtu = integer(options, "mtu");
    // The range is tested before the cast, which would otherwise change a large value. Anything
    // outside int becomes 1500, as a missing MTU does, while a small or negative number within int
    // passes unchanged.
    settings.mtu = mtu && *mtu >= INT_MIN && *mtu <= INT_MAX ? static_cast<int>(*mtu) : 1500;
    if (isTrue(options, "autoRoute")) {
        if (const auto server = nonEmptyText(options, "dnsServerAddress")) {
            settings.dns = netext::DnsSettings{{*server}, {QString()}, true};
        }
        settings.ipv4 = buildIPv4Settings(options);
        settings.ipv6 = buildIPv6Settings(options);
    }
    if (isTrue(options, "httpProxyEnabled")) {
        // A proxy without a host or with a port no socket can have would break every connection.
        const auto host = nonEmptyText(options, "httpProxyServer");
        const auto port = integer(options, "httpProxyServerPort");
        if (host && port && *port >= 1 && *port <= 65535) {
            const netext::ProxyServer server{*host, static_cast<int>(*port)};
            settings.proxy = netext::ProxySettings{server, server, true, true};
        }
    }
    return settings;
}

QString applyingSettingsLine(const netext::TunnelNetworkSettings& settings) {
    QStringList servers;
    if (settings.dns) {
        for (const auto& server : settings.dns->servers) servers.append(QLatin1Char('"') + server + QLatin1Char('"'));
    }
    const auto flag = [](bool set) { return set ? QStringLiteral("true") : QStringLiteral("false"); };
    // The three texts go in through one arg() call, so a sequence such as "%2" inside a server's
    // text is not taken for a placeholder.
    return QStringLiteral("setUpTunnel: applying network settings (mtu=%1, v4=%2, v6=%3, dns=[%4])")
        .arg(settings.mtu.value_or(1500))
        .arg(flag(settings.ipv4.has_value()), flag(settings.ipv6.has_value()), servers.join(QStringLiteral(", ")));
}

}  // namespace qm::packetry
