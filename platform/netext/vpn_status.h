#pragma once

namespace qm::netext {

// A VPN connection's status as the system reports it; the values cross processes as integers.
enum class VpnStatus { Invalid = 0, Disconnected = 1, Connecting = 2, Connected = 3, Reasserting = 4, Disconnecting = 5 };

}  // namespace qm::netext
