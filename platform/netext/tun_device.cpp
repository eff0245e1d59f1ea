/*
 * Creates a TUN interface and configures it with rtnetlink messages built by hand. create() has
 * the kernel make and name the device, then apply() brings the link up and adds addresses and
 * included routes, each as one NetlinkRequest that perform() sends and waits on. The first failure
 * ends the sequence and its text goes back to the caller, while the destructor removes the
 * half-configured link. Masks and prefix lengths are used as given, so the settings must have been
 * checked before.
 */
#include "platform/netext/tun_device.h"

#include <QHostAddress>
#include <QtEndian>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <net/if.h>
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::netext {

namespace {

QString systemError(const QString& what, int error) { return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)); }

// One rtnetlink request: header, the family-specific part, then attributes.
class NetlinkRequest {
public:
    // The buffer starts zeroed and aligned: a 16-byte ifinfomsg gives 16 + 16 = 32 bytes, and
    // attributes follow from there. NLM_F_ACK makes the kernel answer on success too, which
    // perform() depends on.
    NetlinkRequest(int type, int flags, const void* body, size_t bodySize) : m_bytes(NLMSG_SPACE(bodySize)) {
        auto* header = reinterpret_cast<nlmsghdr*>(m_bytes.data());
        header->nlmsg_type = static_cast<__u16>(type);
        header->nlmsg_flags = static_cast<__u16>(NLM_F_REQUEST | NLM_F_ACK | flags);
        std::memcpy(NLMSG_DATA(header), body, bodySize);
    }

    // Space is reserved with padding, but the length field leaves the padding out. A 4-byte MTU
    // takes 4 + 4 = 8 bytes, an IPv6 address 4 + 16 = 20. The resize may move the buffer, so no
    // pointer into it may be kept across calls.
    void add(int type, const void* data, size_t size) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + RTA_SPACE(size));
        auto* attribute = reinterpret_cast<rtattr*>(m_bytes.data() + at);
        attribute->rta_type = static_cast<unsigned short>(type);
        attribute->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        std::memcpy(RTA_DATA(attribute), data, size);
    }

    void addAddress(int type, const QHostAddress& address) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            // toIPv4Address() returns host byte order while the kernel expects network order; the
            // IPv6 bytes are in that order already.
            const quint32 bytes = qToBigEndian(address.toIPv4Address());
            add(type, &bytes, sizeof bytes);
        } else {
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            add(type, bytes.c, sizeof bytes.c);
        }
    }

    std::vector<char>& bytes() {
        // The total length is written last because each add() grows the message.
        reinterpret_cast<nlmsghdr*>(m_bytes.data())->nlmsg_len = static_cast<__u32>(m_bytes.size());
        return m_bytes;
    }

private:
    std::vector<char> m_bytes;
};

// Sends one request and waits for its acknowledgement; the kernel's error text otherwise.
std::optional<QString> perform(NetlinkRequest request, const QString& what) {
    // With a fresh socket per request, the reply read below belongs to this request and no
    // sequence number has to be matched.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return systemError(QStringLiteral("netlink socket"), errno);
    auto& bytes = request.bytes();
    // Stays in place when the reply is missing, too short or not an NLMSG_ERROR.
    std::optional<QString> failure = systemError(what, EIO);
    if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
        failure = systemError(what, errno);
    } else {
        alignas(nlmsghdr) std::array<char, 8192> answer;
        const ssize_t length = ::recv(fd, answer.data(), answer.size(), 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer.data());
        if (length >= ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))) && header->nlmsg_type == NLMSG_ERROR) {
            // An acknowledgement is an NLMSG_ERROR with error 0; a refusal carries a negative
            // errno, so -17 becomes 17, EEXIST.
            const int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
            failure = error == 0 ? std::nullopt : std::optional(systemError(what, error));
        }
    }
    ::close(fd);
    return failure;
}

std::optional<QString> setUp(int index, std::optional<int> mtu) {
    ifinfomsg link{};
    link.ifi_family = AF_UNSPEC;
    link.ifi_index = index;
    link.ifi_flags = IFF_UP;
    // ifi_change selects the flags the request touches, so the others keep their state.
    link.ifi_change = IFF_UP;
    NetlinkRequest request(RTM_NEWLINK, 0, &link, sizeof link);
    if (mtu) {
        const quint32 value = quint32(*mtu);
        request.add(IFLA_MTU, &value, sizeof value);
    }
    return perform(std::move(request), QStringLiteral("link up"));
}

std::optional<QString> addAddress(int index, const QString& text, int prefixLength) {
    const QHostAddress address(text);
    const bool v4 = address.protocol() == QAbstractSocket::IPv4Protocol;
    ifaddrmsg message{};
    message.ifa_family = v4 ? AF_INET : AF_INET6;
    message.ifa_prefixlen = static_cast<unsigned char>(prefixLength);
    message.ifa_index = static_cast<unsigned>(index);
    // A point-to-point tunnel has no neighbours to detect duplicates with.
    message.ifa_flags = v4 ? 0 : IFA_F_NODAD;
    NetlinkRequest request(RTM_NEWADDR, NLM_F_CREATE | NLM_F_REPLACE, &message, sizeof message);
    request.addAddress(IFA_LOCAL, address);
    request.addAddress(IFA_ADDRESS, address);
    return perform(std::move(request), QStringLiteral("address ") + text);
}

std::optional<QString> addRoute(int index, const QString& destination, int prefixLength) {
    const QHostAddress address(destination);
    const bool v4 = address.protocol() == QAbstractSocket::IPv4Protocol;
    rtmsg route{};
    route.rtm_family = v4 ? AF_INET : AF_INET6;
    route.rtm_dst_len = static_cast<unsigned char>(prefixLength);
    route.rtm_table = RT_TABLE_MAIN;
    route.rtm_protocol = RTPROT_STATIC;
    // IPv4 routes here name no gateway; link scope marks the destination as directly reachable
    // through the device.
    route.rtm_scope = v4 ? RT_SCOPE_LINK : RT_SCOPE_UNIVERSE;
    route.rtm_type = RTN_UNICAST;
    NetlinkRequest request(RTM_NEWROUTE, NLM_F_CREATE | NLM_F_REPLACE, &route, sizeof route);
    request.addAddress(RTA_DST, address);
    const quint32 oif = quint32(index);
    request.add(RTA_OIF, &oif, sizeof oif);
    return perform(std::move(request), QStringLiteral("route ") + destination + QLatin1Char('/') + QString::number(prefixLength));
}

// Masks were checked to be contiguous before the settings were accepted.
int prefixOf(const QString& mask) { return std::popcount(QHostAddress(mask).toIPv4Address()); }

// The link comes up first because the kernel refuses routes through an interface that is down.
// Nothing is rolled back here; create() does that by dropping the device.
std::optional<QString> apply(int index, const TunnelNetworkSettings& settings) {
    if (auto failure = setUp(index, settings.mtu)) return failure;
    if (settings.ipv4) {
        for (qsizetype i = 0; i < settings.ipv4->addresses.size(); ++i)
            if (auto failure = addAddress(index, settings.ipv4->addresses[i], prefixOf(settings.ipv4->subnetMasks[i]))) return failure;
        for (const auto& route : settings.ipv4->includedRoutes)
            if (auto failure = addRoute(index, route.destinationAddress, prefixOf(route.subnetMask))) return failure;
    }
    if (settings.ipv6) {
        for (qsizetype i = 0; i < settings.ipv6->addresses.size(); ++i)
            if (auto failure = addAddress(index, settings.ipv6->addresses[i], settings.ipv6->networkPrefixLengths[i])) return failure;
        for (const auto& route : settings.ipv6->includedRoutes)
            if (auto failure = addRoute(index, route.destinationAddress, route.networkPrefixLength)) return failure;
    }
    return std::nullopt;
}

void deleteLink(int index) {
    ifinfomsg link{};
    link.ifi_family = AF_UNSPEC;
    link.ifi_index = index;
    perform(NetlinkRequest(RTM_DELLINK, 0, &link, sizeof link), QStringLiteral("link delete"));
}

}  // namespace

Result<std::unique_ptr<TunDevice>> TunDevice::create(const TunnelNetworkSettings& settings) {
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) return Error::io(systemError(QStringLiteral("/dev/net/tun"), errno));
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    // The kernel replaces %d with a free number and writes the result back, for instance utun0.
    // The zeroed request keeps the copied name terminated.
    std::strncpy(request.ifr_name, "utun%d", IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return Error::io(systemError(QStringLiteral("TUNSETIFF"), error));
    }
    // From here the object owns the descriptor, so the early return below runs the destructor and
    // removes the link.
    std::unique_ptr<TunDevice> device(new TunDevice(fd, QString::fromLatin1(request.ifr_name), int(::if_nametoindex(request.ifr_name))));
    if (auto failure = apply(device->m_index, settings)) return Error::io(device->m_name + QStringLiteral(": ") + *failure);
    return device;
}

TunDevice::~TunDevice() {
    // Closing alone would leave the interface in place while another process holds a copy of the
    // descriptor.
    deleteLink(m_index);
    ::close(m_fd);
}

}  // namespace qm::netext
