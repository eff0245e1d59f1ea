/*
 * Turns configuration text into an EngineConfiguration, or into an EngineError that says where
 * reading stopped. decodeConfiguration checks the outer shape first, then hands the first tun
 * inbound to readTunInbound, which uses the prefix and proxy readers for its nested parts. Each
 * reader returns a variant, and its caller passes an error on at once, so no half-read
 * configuration gets out. Keys that are absent keep the defaults of the structs in the header.
 */
#include "platform/veltrax/engine_configuration.h"

#include "common/json.h"
#include "common/utf8.h"

#include <arpa/inet.h>

#include <charconv>

namespace veltrax {
namespace {

using qm::Json;

// The context is put directly before the reader's message, so it has to bring its own colon and
// space.
EngineError failure(const char* context, const qm::Error& error) {
    return EngineError{std::string(context) + qm::toStdString(error.message)};
}

// "address/length" with an address of either family and a length within its range.
std::optional<Prefix> prefixOf(const std::string& text) {
    // Splits at the first slash; in "a/24/8" the length is then "24/8", which the full-length
    // check below refuses.
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string address = text.substr(0, slash);
    const std::string length = text.substr(slash + 1);
    int bits = -1;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bits);
    // from_chars stops at the first character that is no digit, so "24x" parses as 24 with the end
    // pointer short of the text's end. An overflowing number shows up in the error code.
    if (length.empty() || error != std::errc() || end != length.data() + length.size()) return std::nullopt;
    // Sixteen bytes hold an address of either family. The parsed bytes are dropped: inet_pton
    // serves only as a check, and the prefix keeps its text as written.
    unsigned char buffer[16];
    // from_chars accepts a minus sign, hence the lower bound. An IPv4 address with length 33 fails
    // here and then fails as IPv6 too, so it is refused.
    if (inet_pton(AF_INET, address.c_str(), buffer) == 1 && bits >= 0 && bits <= 32) return Prefix{Family::V4, text};
    if (inet_pton(AF_INET6, address.c_str(), buffer) == 1 && bits >= 0 && bits <= 128) return Prefix{Family::V6, text};
    return std::nullopt;
}

std::variant<std::vector<Prefix>, EngineError> readPrefixes(const Json& inbound, const char* key) {
    const auto list = qm::readOptionalArray(inbound, key);
    // Two levels: an empty outer result is a read error, an empty inner one means there is no
    // list, which gives no prefixes rather than a failure.
    if (!list) return failure("tun inbound: ", list.error());
    std::vector<Prefix> prefixes;
    if (!*list) return prefixes;
    for (const auto& entry : **list) {
        auto prefix = entry.is_string() ? prefixOf(entry.get<std::string>()) : std::nullopt;
        if (!prefix) {
            // The entry is quoted as JSON, so one that is not a string can be shown as well.
            return EngineError{std::string("tun inbound: invalid prefix in ") + key + ": " + qm::encodeJson(entry).toStdString()};
        }
        prefixes.push_back(std::move(*prefix));
    }
    return prefixes;
}

std::variant<std::optional<HttpProxy>, EngineError> readHttpProxy(const Json& inbound) {
    const auto object = qm::readOptionalObject(inbound, "http_proxy");
    if (!object) return failure("tun inbound: ", object.error());
    if (!*object) return std::optional<HttpProxy>();
    HttpProxy proxy;
    const auto enabled = qm::readBool(**object, "enabled", proxy.enabled);
    if (!enabled) return failure("tun inbound: http_proxy: ", enabled.error());
    const auto server = qm::readText(**object, "server", qm::fromStdString(proxy.server));
    if (!server) return failure("tun inbound: http_proxy: ", server.error());
    const auto port = qm::readInt(**object, "server_port", proxy.port);
    if (!port) return failure("tun inbound: http_proxy: ", port.error());
    // Zero has to pass, as it is the default when the port is absent.
    if (*port < 0 || *port > 65535) return EngineError{"tun inbound: http_proxy: server_port out of range"};
    proxy.enabled = *enabled;
    proxy.server = qm::toStdString(*server);
    proxy.port = *port;
    return std::optional(std::move(proxy));
}

std::variant<TunInbound, EngineError> readTunInbound(const Json& inbound) {
    TunInbound tun;
    const auto mtu = qm::readInt(inbound, "mtu", tun.mtu);
    if (!mtu) return failure("tun inbound: ", mtu.error());
    if (*mtu < 576 || *mtu > 65535) return EngineError{"tun inbound: mtu out of range"};
    tun.mtu = *mtu;
    const auto autoRoute = qm::readBool(inbound, "auto_route", tun.autoRoute);
    if (!autoRoute) return failure("tun inbound: ", autoRoute.error());
    tun.autoRoute = *autoRoute;

    auto address = readPrefixes(inbound, "address");
    // Each std::get below relies on the error alternative having been returned just before it.
    if (auto* error = std::get_if<EngineError>(&address)) return std::move(*error);
    tun.address = std::get<std::vector<Prefix>>(std::move(address));
    auto routes = readPrefixes(inbound, "route_address");
    if (auto* error = std::get_if<EngineError>(&routes)) return std::move(*error);
    tun.routeAddress = std::get<std::vector<Prefix>>(std::move(routes));
    auto proxy = readHttpProxy(inbound);
    if (auto* error = std::get_if<EngineError>(&proxy)) return std::move(*error);
    tun.httpProxy = std::get<std::optional<HttpProxy>>(std::move(proxy));
    return tun;
}

}  // namespace

std::variant<EngineConfiguration, EngineError> decodeConfiguration(std::string_view text) {
    // The view borrows the caller's bytes, so the text has to stay alive until parsing ends.
    const auto parsed = qm::parseJson(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!parsed) return EngineError{"decode config: invalid JSON"};
    const Json& config = *parsed;
    if (!config.is_object()) return EngineError{"decode config: not an object"};

    const auto outbounds = qm::readArray(config, "outbounds");
    // A missing list gets its own message; other faults, such as a wrong type, keep the reader's.
    if (!outbounds && outbounds.error().kind == qm::Error::Kind::NotFound) return EngineError{"decode config: missing outbounds"};
    if (!outbounds) return failure("decode config: ", outbounds.error());
    for (const auto& outbound : *outbounds) {
        if (!outbound.is_object()) return EngineError{"decode config: outbound is not an object"};
    }
    EngineConfiguration result;
    result.outboundCount = static_cast<int>(outbounds->size());

    const auto inbounds = qm::readOptionalArray(config, "inbounds");
    if (!inbounds) return failure("decode config: ", inbounds.error());
    if (!*inbounds) return result;
    for (const auto& inbound : **inbounds) {
        if (!inbound.is_object()) return EngineError{"decode config: inbound is not an object"};
        const auto type = qm::readText(inbound, "type");
        if (!type) return failure("decode config: inbound: ", type.error());
        // Once a tun inbound is held, later ones are still checked for being objects with a text
        // type, but a second tun inbound's own fields are not read.
        if (result.tun || *type != QLatin1String("tun")) continue;
        auto tun = readTunInbound(inbound);
        if (auto* error = std::get_if<EngineError>(&tun)) return std::move(*error);
        result.tun = std::get<TunInbound>(std::move(tun));
    }
    return result;
}

}  // namespace veltrax
