#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

namespace veltrax {

struct EngineError {
    std::string message;
};

// The parsed configuration: a JSON object with an "outbounds" list of objects, and "inbounds",
// when present, a list of objects.
std::variant<nlohmann::ordered_json, EngineError> parseConfiguration(const char* text);

// The tunnel options of the configuration's first tun inbound (none without one): "mtu" (9000 by
// default), "autoRoute", the inbound's "address" entries split by family into "inet4Address" and
// "inet6Address", with `includeRoutes` its "route_address" entries likewise, "dnsServerAddress"
// (the address after the first IPv4 one, the engine's own resolver in the tunnel) and the HTTP
// proxy of its "http_proxy" object. Malformed entries are refused, naming them.
std::variant<std::optional<nlohmann::ordered_json>, EngineError> deriveTunnelOptions(const nlohmann::ordered_json& config,
                                                                                    bool includeRoutes);

}  // namespace veltrax
