#pragma once

#include "common/result.h"

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm::netext {

// The tunnel protocol of a VPN configuration whose tunnel a packet-tunnel provider runs.
struct TunnelProviderProtocol {
    QString providerBundleIdentifier;
    QString serverAddress;
    std::optional<QVariantMap> providerConfiguration;

    bool operator==(const TunnelProviderProtocol&) const = default;
};

nlohmann::ordered_json toJson(const TunnelProviderProtocol& protocol);
// A value of the wrong kind is an error; a missing text reads as empty.
Result<TunnelProviderProtocol> protocolFromJson(const nlohmann::ordered_json& json);

}  // namespace qm::netext
