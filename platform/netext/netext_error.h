#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm::netext {

// A platform error value: domain, code and the localised description.
struct NetextError {
    QString domain;
    int code = 0;
    QString description;

    bool operator==(const NetextError&) const = default;
};

inline const QString kVpnErrorDomain = QStringLiteral("qm.netext.vpn");
inline const QString kSystemExtensionErrorDomain = QStringLiteral("qm.netext.systemextension");

// Codes of kVpnErrorDomain.
enum class VpnErrorCode { ConfigurationInvalid = 1, ConfigurationDisabled = 2, ConnectionFailed = 3, ConfigurationStale = 4, ConfigurationReadWriteFailed = 5 };

// Codes of kSystemExtensionErrorDomain.
enum class SystemExtensionErrorCode { Unknown = 1, UnsupportedParentBundleLocation = 3, ExtensionNotFound = 4, RequestCanceled = 11 };

NetextError vpnError(VpnErrorCode code, const QString& description);
NetextError systemExtensionError(SystemExtensionErrorCode code, const QString& description);

nlohmann::ordered_json toJson(const NetextError& error);
// nullopt unless `value` is an object with a text "domain", an integer "code" and a text "description".
std::optional<NetextError> errorFromJson(const nlohmann::ordered_json& value);

}  // namespace qm::netext
