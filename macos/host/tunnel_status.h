#pragma once

#include "common/tunnel_status.h"

#include <QString>

#include <cstdint>

namespace qm {

// The system's VPN status (0 invalid .. 5 disconnecting) as App reads it: the status of a
// status event, and the answer of "getTlxStatus", which counts an unknown status as stopped.
TunnelStatus statusOfSystem(std::int64_t status);
QString statusEventText(std::int64_t status);
QString statusAnswerText(std::int64_t status);

}  // namespace qm
