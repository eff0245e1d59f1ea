/*
 * Converts a tunnel protocol to JSON and back. Both directions use the same three keys, so a key
 * renamed in one must be renamed in the other.
 */
#include "platform/netext/tunnel_provider_protocol.h"

#include "common/json.h"
#include "platform/foundation/variant_json.h"

namespace qm::netext {

nlohmann::ordered_json toJson(const TunnelProviderProtocol& protocol) {
    // An unset provider configuration is written as an explicit null, so the key is present either
    // way.
    return {{"providerBundleIdentifier", protocol.providerBundleIdentifier.toStdString()},
            {"serverAddress", protocol.serverAddress.toStdString()},
            {"providerConfiguration", protocol.providerConfiguration ? foundation::toJson(*protocol.providerConfiguration)
                                                                     : nlohmann::ordered_json(nullptr)}};
}

Result<TunnelProviderProtocol> protocolFromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return Error::other(QStringLiteral("the tunnel protocol is not an object"));
    TunnelProviderProtocol protocol;
    auto identifier = readText(json, "providerBundleIdentifier");
    if (!identifier) return std::move(identifier).error();
    auto server = readText(json, "serverAddress");
    if (!server) return std::move(server).error();
    const auto configuration = readOptionalObject(json, "providerConfiguration");
    if (!configuration) return configuration.error();
    protocol.providerBundleIdentifier = *std::move(identifier);
    protocol.serverAddress = *std::move(server);
    // The outer layer tells whether reading worked, the inner one whether an object was there,
    // hence the double dereference. Without an object the field stays unset, which differs from an
    // empty map.
    if (*configuration) protocol.providerConfiguration = foundation::mapFromJson(**configuration);
    return protocol;
}

}  // namespace qm::netext
