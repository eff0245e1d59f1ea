/*
 * Turns the system's VPN status number into the text App reads, through one mapping for events and
 * answers.
 */
#include "macos/host/tunnel_status.h"

namespace qm {

TunnelStatus statusOfSystem(std::int64_t status) {
    switch (status) {
    case 0: return TunnelStatus::invalid;
    case 1: return TunnelStatus::stopped;
    case 2:
    // 4 is reasserting: the tunnel is reconnecting.
    case 4: return TunnelStatus::starting;
    case 3: return TunnelStatus::started;
    case 5: return TunnelStatus::stopping;
    default: return TunnelStatus::unknown;
    }
}

QString statusEventText(std::int64_t status) { return tunnelStatusText(statusOfSystem(status)); }

QString statusAnswerText(std::int64_t status) {
    const TunnelStatus known = statusOfSystem(status);
    // So 9 answers as stopped here, while statusEventText gives the unknown text.
    return tunnelStatusText(known == TunnelStatus::unknown ? TunnelStatus::stopped : known);
}

}  // namespace qm
