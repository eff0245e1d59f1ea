#pragma once

#include "platform/pathmon/path.h"

#include <optional>

namespace qm::pathmon {

// A route netlink socket. One made with `subscribe` hears link, address and route changes;
// any can dump the current links and default routes.
class NetlinkSocket {
public:
    enum class Mode { DumpOnly, Subscribe };

    explicit NetlinkSocket(Mode mode);
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Reads and drops what is queued; false when the socket failed (an overrun still counts as
    // news: the caller dumps afresh either way).
    bool drain();
    std::optional<NetSnapshot> snapshot();

private:
    bool dump(int type, unsigned char family, NetSnapshot& into);

    int m_fd = -1;
    unsigned m_sequence = 0;
};

}  // namespace qm::pathmon
