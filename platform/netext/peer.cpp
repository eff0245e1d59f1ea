/*
 * Reads a Unix socket peer's identity from the kernel and compares user ids.
 */
#include "platform/netext/peer.h"

#include <sys/socket.h>

namespace qm::netext {

std::optional<PeerCredentials> peerCredentials(int socketFd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // A result of another length counts as failure, so partly filled credentials are not used.
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

bool isPeerAllowed(uid_t peerUid, uid_t ownerUid) { return peerUid == ownerUid; }

}  // namespace qm::netext
