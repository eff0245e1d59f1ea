#pragma once

#include <QString>

#include <optional>

namespace qm {

enum class DiscoveryFailureReason { noNetwork, cloudflareBlocked, bitlyBlocked, githubBlocked, serverUnreachable, unknown };

enum class NetworkStatus { discovering, connected, offline };

// The recorded diagnosis of why no endpoint could be found or used.
struct DiscoveryFailure {
    DiscoveryFailureReason reason = DiscoveryFailureReason::unknown;
    std::optional<QString> detail;
    friend bool operator==(const DiscoveryFailure&, const DiscoveryFailure&) = default;
};

QString toString(DiscoveryFailureReason reason);
QString toString(NetworkStatus status);
QString toString(const DiscoveryFailure& failure);

}  // namespace qm
