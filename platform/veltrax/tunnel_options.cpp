#include "platform/veltrax/tunnel_options.h"

#include <arpa/inet.h>

#include <charconv>

namespace veltrax {
namespace {

using Json = nlohmann::ordered_json;

enum class Family { V4, V6 };

struct Prefix {
    Family family;
    std::string text;
};

// "address/length" with an address of either family and a length within its range.
std::optional<Prefix> parsePrefix(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string address = text.substr(0, slash);
    const std::string length = text.substr(slash + 1);
    int bits = -1;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bits);
    if (length.empty() || error != std::errc() || end != length.data() + length.size()) return std::nullopt;
    unsigned char buffer[16];
    if (inet_pton(AF_INET, address.c_str(), buffer) == 1 && bits >= 0 && bits <= 32) return Prefix{Family::V4, text};
    if (inet_pton(AF_INET6, address.c_str(), buffer) == 1 && bits >= 0 && bits <= 128) return Prefix{Family::V6, text};
    return std::nullopt;
}

std::optional<EngineError> splitPrefixes(const Json& inbound, const char* key, Json& v4, Json& v6) {
    const auto it = inbound.find(key);
    if (it == inbound.end()) return std::nullopt;
    if (!it->is_array()) return EngineError{std::string("tun inbound: ") + key + " must be a list"};
    for (const auto& entry : *it) {
        const auto prefix = entry.is_string() ? parsePrefix(entry.get<std::string>()) : std::nullopt;
        if (!prefix) return EngineError{std::string("tun inbound: invalid prefix in ") + key + ": " + entry.dump()};
        (prefix->family == Family::V4 ? v4 : v6).push_back(prefix->text);
    }
    return std::nullopt;
}

std::string nextAddress(const std::string& prefix) {
    in_addr address{};
    inet_pton(AF_INET, prefix.substr(0, prefix.find('/')).c_str(), &address);
    address.s_addr = htonl(ntohl(address.s_addr) + 1);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

std::variant<Json, EngineError> parseConfiguration(const char* text) {
    if (!text) return EngineError{"configuration missing"};
    Json config = Json::parse(text, nullptr, false);
    if (config.is_discarded()) return EngineError{"decode config: invalid JSON"};
    if (!config.is_object()) return EngineError{"decode config: not an object"};
    const auto outbounds = config.find("outbounds");
    if (outbounds == config.end() || !outbounds->is_array()) return EngineError{"decode config: missing outbounds"};
    for (const auto& outbound : *outbounds) {
        if (!outbound.is_object()) return EngineError{"decode config: outbound is not an object"};
    }
    if (const auto inbounds = config.find("inbounds"); inbounds != config.end()) {
        if (!inbounds->is_array()) return EngineError{"decode config: inbounds must be a list"};
        for (const auto& inbound : *inbounds) {
            if (!inbound.is_object()) return EngineError{"decode config: inbound is not an object"};
        }
    }
    return config;
}

std::variant<std::optional<Json>, EngineError> deriveTunnelOptions(const Json& config, bool includeRoutes) {
    const Json* tun = nullptr;
    if (const auto inbounds = config.find("inbounds"); inbounds != config.end()) {
        for (const auto& inbound : *inbounds) {
            if (const auto type = inbound.find("type"); type != inbound.end() && *type == "tun") {
                tun = &inbound;
                break;
            }
        }
    }
    if (!tun) return std::optional<Json>();
    const auto autoRoute = tun->value("auto_route", Json(false));
    if (!autoRoute.is_boolean()) return EngineError{"tun inbound: auto_route must be a boolean"};

    Json v4 = Json::array(), v6 = Json::array(), routes4 = Json::array(), routes6 = Json::array();
    if (auto error = splitPrefixes(*tun, "address", v4, v6)) return *error;
    if (includeRoutes) {
        if (auto error = splitPrefixes(*tun, "route_address", routes4, routes6)) return *error;
    }
    const auto mtu = tun->value("mtu", Json(9000));
    if (!mtu.is_number_integer() || mtu.get<int>() < 576 || mtu.get<int>() > 65535) {
        return EngineError{"tun inbound: mtu out of range"};
    }

    Json options = Json::object();
    options["mtu"] = mtu;
    options["autoRoute"] = autoRoute;
    if (!v4.empty()) options["dnsServerAddress"] = nextAddress(v4.front().get<std::string>());
    if (!v4.empty()) options["inet4Address"] = v4;
    if (!routes4.empty()) options["inet4RouteAddress"] = routes4;
    if (!v6.empty()) options["inet6Address"] = v6;
    if (!routes6.empty()) options["inet6RouteAddress"] = routes6;
    const auto proxy = tun->value("http_proxy", Json::object());
    if (proxy.is_object() && proxy.value("enabled", false)) {
        options["httpProxyEnabled"] = true;
        options["httpProxyServer"] = proxy.value("server", std::string("127.0.0.1"));
        options["httpProxyServerPort"] = proxy.value("server_port", 0);
    }
    return std::optional<Json>(std::move(options));
}

}  // namespace veltrax
