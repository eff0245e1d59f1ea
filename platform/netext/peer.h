#pragma once

#include <sys/types.h>

#include <optional>

namespace qm::netext {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The credentials the kernel recorded for the other end of a Unix socket (SO_PEERCRED).
std::optional<PeerCredentials> peerCredentials(int socketFd);

// Only the user who owns the broker may talk to it: it holds that user's VPN configurations
// and relays messages into that user's tunnel. Root gets no exception.
bool isPeerAllowed(uid_t peerUid, uid_t ownerUid);

}  // namespace qm::netext
