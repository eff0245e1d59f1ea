/*
 * Builds error values for the two error domains and carries them through JSON as a domain, a code
 * and a description. Reading is all or nothing: a received error comes out complete or as nullopt,
 * and no exception leaves the reader for a wrong kind.
 */
#include "platform/netext/netext_error.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace qm::netext {

NetextError vpnError(VpnErrorCode code, const QString& description) {
    return {kVpnErrorDomain, int(code), description};
}

NetextError systemExtensionError(SystemExtensionErrorCode code, const QString& description) {
    return {kSystemExtensionErrorDomain, int(code), description};
}

nlohmann::ordered_json toJson(const NetextError& error) {
    return {{"domain", error.domain.toStdString()}, {"code", error.code}, {"description", error.description.toStdString()}};
}

std::optional<NetextError> errorFromJson(const nlohmann::ordered_json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto domain = value.find("domain");
    const auto code = value.find("code");
    const auto description = value.find("description");
    // Kinds are settled before any get, which throws on a mismatch.
    if (domain == value.end() || !domain->is_string() || code == value.end() || !code->is_number_integer() ||
        description == value.end() || !description->is_string())
        return std::nullopt;
    // The parser stores non-negative numbers as unsigned. Read as signed, 18446744073709551615
    // would turn into -1 and pass, so it is compared unsigned; 2147483648, one above the largest
    // int, is refused too.
    if (code->is_number_unsigned() ? code->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : !std::in_range<int>(code->get<std::int64_t>()))
        return std::nullopt;
    return NetextError{QString::fromStdString(domain->get<std::string>()), code->get<int>(),
                       QString::fromStdString(description->get<std::string>())};
}

}  // namespace qm::netext
