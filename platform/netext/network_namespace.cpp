/*
 * Gathers facts about the process's network and user namespaces from /proc and decides from them
 * whether real TUN devices may be made. Reading and judging are separate, so the decision depends
 * on nothing but the facts passed in. What cannot be read leads towards refusal.
 */
#include "platform/netext/network_namespace.h"

#include <QFile>

#include <fcntl.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::netext {

namespace {

std::optional<NamespaceId> idOf(const struct stat& info) {
    return NamespaceId{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

// stat() follows the /proc link, so the identity is that of the namespace itself.
std::optional<NamespaceId> idOf(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return std::nullopt;
    return idOf(info);
}

// The initial user namespace maps every id onto itself.
bool inInitialUserNamespace() {
    // An unreadable map counts as the initial namespace, which rules out the ownership exception.
    QFile map(QStringLiteral("/proc/self/uid_map"));
    if (!map.open(QIODevice::ReadOnly)) return true;
    return map.readAll().simplified() == "0 0 4294967295";
}

bool networkOwnedByOwnUserNamespace() {
    const int network = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (network < 0) return false;
    // The ioctl returns a new descriptor for the owning user namespace, which must be closed as
    // well.
    const int owner = ::ioctl(network, NS_GET_USERNS);
    ::close(network);
    if (owner < 0) return false;
    struct stat info {};
    const bool read = ::fstat(owner, &info) == 0;
    ::close(owner);
    return read && idOf(info) == idOf("/proc/self/ns/user");
}

}  // namespace

NamespaceFacts readNamespaceFacts() {
    return {idOf("/proc/self/ns/net"), idOf("/proc/1/ns/net"), !inInitialUserNamespace() && networkOwnedByOwnUserNamespace()};
}

std::optional<QString> realTunRefusal(const NamespaceFacts& facts) {
    if (!facts.ownNetwork) return QStringLiteral("its own network namespace cannot be read");
    // When PID 1's namespace is readable, comparing it settles the matter and ownership is not
    // consulted.
    if (facts.initNetwork) {
        if (*facts.initNetwork == *facts.ownNetwork) return QStringLiteral("it runs in the machine's network namespace");
        return std::nullopt;
    }
    if (facts.networkOwnedByOwnChildUserNamespace) return std::nullopt;
    return QStringLiteral("PID 1's network namespace cannot be read and this one is not owned by a user namespace of its own");
}

}  // namespace qm::netext
