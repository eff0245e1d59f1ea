#include "platform/netext/tunnel_provider_protocol.h"

#include "platform/foundation/variant_json.h"

namespace qm::netext {

nlohmann::ordered_json toJson(const TunnelProviderProtocol& protocol) {
    return {{"providerBundleIdentifier", protocol.providerBundleIdentifier.toStdString()},
            {"serverAddress", protocol.serverAddress.toStdString()},
            {"providerConfiguration", protocol.providerConfiguration ? foundation::toJson(*protocol.providerConfiguration)
                                                                     : nlohmann::ordered_json(nullptr)}};
}

std::optional<TunnelProviderProtocol> protocolFromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    TunnelProviderProtocol protocol;
    protocol.providerBundleIdentifier = QString::fromStdString(json.value("providerBundleIdentifier", std::string()));
    protocol.serverAddress = QString::fromStdString(json.value("serverAddress", std::string()));
    if (json.contains("providerConfiguration") && json["providerConfiguration"].is_object())
        protocol.providerConfiguration = foundation::mapFromJson(json["providerConfiguration"]);
    return protocol;
}

}  // namespace qm::netext
