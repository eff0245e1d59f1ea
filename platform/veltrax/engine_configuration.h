#pragma once

#include "platform/veltrax/engine_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrax {

enum class Family { V4, V6 };

// "address/length", as written in the configuration.
struct Prefix {
    Family family;
    std::string text;

    bool operator==(const Prefix&) const = default;
};

struct HttpProxy {
    bool enabled = false;
    std::string server = "127.0.0.1";
    std::int64_t port = 0;

    bool operator==(const HttpProxy&) const = default;
};

struct TunInbound {
    std::int64_t mtu = 9000;
    bool autoRoute = false;
    std::vector<Prefix> address;
    std::vector<Prefix> routeAddress;
    std::optional<HttpProxy> httpProxy;

    bool operator==(const TunInbound&) const = default;
};

// What the engine reads of its configuration; everything else in it is carried along unread.
struct EngineConfiguration {
    int outboundCount = 0;
    std::optional<TunInbound> tun;  // the first inbound of type "tun"

    bool operator==(const EngineConfiguration&) const = default;
};

// The configuration text: a JSON object with an "outbounds" list of objects and, when present,
// an "inbounds" list of objects, each with a text "type". The first tun inbound is read whole:
// an integer "mtu" within 576..65535, a boolean "auto_route", "address" and "route_address" lists
// of prefixes of either family, an "http_proxy" object ("enabled", "server", "server_port").
// Anything else is refused, naming the field. Text that is not JSON is refused without quoting
// it, as it may hold node passwords.
std::variant<EngineConfiguration, EngineError> decodeConfiguration(std::string_view text);

}  // namespace veltrax
