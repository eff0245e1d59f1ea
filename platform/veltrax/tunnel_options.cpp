/*
 * Builds the JSON options for a tunnel from a decoded tun inbound. Addresses and routes are sorted
 * by family, and a list that ends up empty gets no key.
 */
#include "platform/veltrax/tunnel_options.h"

#include <arpa/inet.h>

namespace veltrax {
namespace {

using Json = nlohmann::ordered_json;

// Appends to both arrays, keeping the configured order within each family.
void split(const std::vector<Prefix>& prefixes, Json& v4, Json& v6) {
    for (const auto& prefix : prefixes) (prefix.family == Family::V4 ? v4 : v6).push_back(prefix.text);
}

std::string nextAddress(const std::string& prefix) {
    in_addr address{};
    inet_pton(AF_INET, prefix.substr(0, prefix.find('/')).c_str(), &address);
    // Adds in host byte order so that carries work: a last byte of 1 becomes 2, while 255 becomes
    // 0 and raises the byte before it.
    address.s_addr = htonl(ntohl(address.s_addr) + 1);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

Json tunnelOptionsOf(const TunInbound& tun, bool includeRoutes) {
    Json v4 = Json::array(), v6 = Json::array(), routes4 = Json::array(), routes6 = Json::array();
    split(tun.address, v4, v6);
    if (includeRoutes) split(tun.routeAddress, routes4, routes6);

    Json options = Json::object();
    options["mtu"] = tun.mtu;
    options["autoRoute"] = tun.autoRoute;
    // Derived from the first IPv4 address only; without one the key is left out.
    if (!v4.empty()) options["dnsServerAddress"] = nextAddress(v4.front().get<std::string>());
    if (!v4.empty()) options["inet4Address"] = v4;
    if (!routes4.empty()) options["inet4RouteAddress"] = routes4;
    if (!v6.empty()) options["inet6Address"] = v6;
    if (!routes6.empty()) options["inet6RouteAddress"] = routes6;
    if (tun.httpProxy && tun.httpProxy->enabled) {
        options["httpProxyEnabled"] = true;
        options["httpProxyServer"] = tun.httpProxy->server;
        options["httpProxyServerPort"] = tun.httpProxy->port;
    }
    return options;
}

}  // namespace veltrax
