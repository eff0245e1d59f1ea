/*
 * Renders the discovery enums and the recorded failure as text, with the type name in front of the
 * value. A failure nests the text of its reason and prints a missing detail as "null", for example
 * "DiscoveryFailure(reason: DiscoveryFailureReason.noNetwork, detail: null)".
 */
#include "app/service/discovery_failure.h"

namespace qm {

QString toString(DiscoveryFailureReason reason) {
    // This start value covers a number outside the enumerators. The switch has no default label,
    // so compilers can warn when a new enumerator is not handled.
    const char* name = "unknown";
    switch (reason) {
    case DiscoveryFailureReason::noNetwork: name = "noNetwork"; break;
    case DiscoveryFailureReason::cloudflareBlocked: name = "cloudflareBlocked"; break;
    case DiscoveryFailureReason::bitlyBlocked: name = "bitlyBlocked"; break;
    case DiscoveryFailureReason::githubBlocked: name = "githubBlocked"; break;
    case DiscoveryFailureReason::serverUnreachable: name = "serverUnreachable"; break;
    case DiscoveryFailureReason::unknown: name = "unknown"; break;
    }
    return QStringLiteral("DiscoveryFailureReason.") + QLatin1String(name);
}

QString toString(NetworkStatus status) {
    const char* name = "offline";
    switch (status) {
    case NetworkStatus::discovering: name = "discovering"; break;
    case NetworkStatus::connected: name = "connected"; break;
    case NetworkStatus::offline: name = "offline"; break;
    }
    return QStringLiteral("NetworkStatus.") + QLatin1String(name);
}

QString toString(const DiscoveryFailure& failure) {
    return QStringLiteral("DiscoveryFailure(reason: ") + toString(failure.reason) + QStringLiteral(", detail: ") +
           failure.detail.value_or(QStringLiteral("null")) + QLatin1Char(')');
}

}  // namespace qm
