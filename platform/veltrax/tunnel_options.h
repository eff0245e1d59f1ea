#pragma once

#include "platform/veltrax/engine_configuration.h"

#include <nlohmann/json.hpp>

namespace veltrax {

// The tunnel options of a tun inbound: "mtu", "autoRoute", its "address" entries split by family
// into "inet4Address" and "inet6Address", with `includeRoutes` its "route_address" entries
// likewise, "dnsServerAddress" (the address after the first IPv4 one, the engine's own resolver
// in the tunnel) and its HTTP proxy when enabled.
nlohmann::ordered_json tunnelOptionsOf(const TunInbound& tun, bool includeRoutes);

}  // namespace veltrax
