#pragma once

#include "common/json.h"
#include "common/result.h"
#include "platform/netext/tunnel_network_settings.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// How the engine's tunnel options become the system's tunnel network settings.
namespace qm::packetry {

// One "address/prefix" entry of an address or route list.
struct AddressEntry {
    QString address;
    int prefix = 0;
    bool operator==(const AddressEntry&) const = default;
};

// The usable entries of a list of strings, in order: split at every "/" with empty pieces
// dropped, exactly two pieces left, the second a decimal integer with an optional sign. A list
// that holds anything but strings reads as absent.
std::optional<std::vector<AddressEntry>> addressEntries(const Json& options, std::string_view key);

// The dotted mask of an IPv4 prefix length, none outside 0 to 32.
std::optional<QString> ipv4Mask(int prefix);

// Interface addresses of "inet4Address" (none usable: no IPv4 settings), included routes of
// "inet4RouteAddress" or the default route, and the always-excluded routes.
std::optional<netext::IPv4Settings> buildIPv4Settings(const Json& options);
std::optional<netext::IPv6Settings> buildIPv6Settings(const Json& options);

// The settings for a tunnel-options text; the error's message is the line to log.
Result<netext::TunnelNetworkSettings> tunnelNetworkSettingsFrom(const QByteArray& optionsJson);

// "setUpTunnel: applying network settings (mtu=…, v4=…, v6=…, dns=[…])".
QString applyingSettingsLine(const netext::TunnelNetworkSettings& settings);

}  // namespace qm::packetry
