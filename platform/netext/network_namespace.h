#pragma once

#include <QString>

#include <optional>

namespace qm::netext {

// Identity of a namespace file under /proc/<pid>/ns/.
struct NamespaceId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const NamespaceId&) const = default;
};

// What the broker knows about where it runs, read from /proc.
struct NamespaceFacts {
    std::optional<NamespaceId> ownNetwork;
    std::optional<NamespaceId> initNetwork;  // PID 1's; unreadable from inside a user namespace
    // The network namespace is owned by the user namespace the broker runs in, and that one is
    // not the machine's initial user namespace: a namespace pair some test made with unshare.
    bool networkOwnedByOwnChildUserNamespace = false;
};

NamespaceFacts readNamespaceFacts();

// Why real TUN devices must not be made here, or nullopt inside a private network namespace.
// When PID 1's namespace cannot be read, only a network namespace owned by a user namespace of
// our own counts: the machine's network is never owned by one.
std::optional<QString> realTunRefusal(const NamespaceFacts& facts);

}  // namespace qm::netext
