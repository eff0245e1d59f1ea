/*
 * Reads the links and default routes from the Linux kernel over route netlink, and lets a
 * subscriber wait for changes to them. A snapshot is three dumps in a row: links, IPv4 routes,
 * IPv6 routes. Each dump sends a request with a new sequence number and feeds the answer's
 * messages to readLink or readRoute. Change notices are not parsed: drain() empties the queue, and
 * the caller takes a new snapshot.
 */
#include "platform/pathmon/netlink_socket.h"

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qm::pathmon {
namespace {

void readLink(const nlmsghdr* header, NetSnapshot& into) {
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
    Link link;
    link.index = info->ifi_index;
    // IFF_UP is the administrator's setting and IFF_RUNNING the operational state, so an enabled
    // port with its cable pulled counts as down.
    link.up = (info->ifi_flags & IFF_UP) && (info->ifi_flags & IFF_RUNNING);
    link.loopback = info->ifi_flags & IFF_LOOPBACK;
    int length = IFLA_PAYLOAD(header);
    // RTA_NEXT also lowers the remaining length, which is how RTA_OK finds the end.
    for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == IFLA_IFNAME) {
            // The payload normally includes the terminating zero; strnlen drops it and never reads
            // past the attribute.
            link.name.assign(static_cast<const char*>(RTA_DATA(attribute)), strnlen(static_cast<const char*>(RTA_DATA(attribute)), RTA_PAYLOAD(attribute)));
        }
    }
    into.links.push_back(std::move(link));
}

void readRoute(const nlmsghdr* header, NetSnapshot& into) {
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
    // A destination prefix of length 0 matches every address, which makes the route a default one.
    // The type test leaves out entries such as blackhole or unreachable, which carry no traffic.
    if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) return;
    // The header field has only 8 bits; RTA_TABLE, when present, holds the full table number and
    // replaces it.
    unsigned table = route->rtm_table;
    DefaultRoute found;
    int length = RTM_PAYLOAD(header);
    for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        const void* data = RTA_DATA(attribute);
        if (attribute->rta_type == RTA_TABLE) std::memcpy(&table, data, sizeof table);
        if (attribute->rta_type == RTA_OIF) std::memcpy(&found.interfaceIndex, data, sizeof found.interfaceIndex);
        if (attribute->rta_type == RTA_PRIORITY) std::memcpy(&found.metric, data, sizeof found.metric);
        // A multipath route lists its next hops here instead of in RTA_OIF; the first one stands
        // for the route.
        if (attribute->rta_type == RTA_MULTIPATH && RTA_PAYLOAD(attribute) >= sizeof(rtnexthop)) {
            found.interfaceIndex = static_cast<const rtnexthop*>(data)->rtnh_ifindex;
        }
    }
    // Routes of other tables, or without an outgoing interface, are left out. A route with no
    // priority attribute keeps metric 0.
    if (table == RT_TABLE_MAIN && found.interfaceIndex > 0) into.defaultRoutes.push_back(found);
}

}  // namespace

NetlinkSocket::NetlinkSocket(Mode mode) {
    // Non-blocking mode is what lets drain() stop at an empty queue and dump() limit its wait.
    m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_fd < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    if (mode == Mode::Subscribe) {
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    }
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        // Makes isOpen() false and keeps the destructor from closing the descriptor twice.
        m_fd = -1;
    }
}

NetlinkSocket::~NetlinkSocket() {
    if (m_fd >= 0) ::close(m_fd);
}

bool NetlinkSocket::drain() {
    char buffer[8192];
    for (;;) {
        const ssize_t received = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (received > 0) continue;
        if (received < 0 && errno == EINTR) continue;
        // EAGAIN means the queue is empty. ENOBUFS means notices were lost, which is itself a
        // reason to dump again, so both count as success.
        return received < 0 && (errno == EAGAIN || errno == ENOBUFS);
    }
}

std::optional<NetSnapshot> NetlinkSocket::snapshot() {
    NetSnapshot snapshot;
    // One failed dump discards the whole snapshot, so links are never returned without their
    // routes.
    if (!dump(RTM_GETLINK, AF_UNSPEC, snapshot) || !dump(RTM_GETROUTE, AF_INET, snapshot) ||
        !dump(RTM_GETROUTE, AF_INET6, snapshot)) {
        return std::nullopt;
    }
    return snapshot;
}

bool NetlinkSocket::dump(int type, unsigned char family, NetSnapshot& into) {
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    // The length covers the 16-byte header and the 1-byte body, 17 in all, without the padding at
    // the end of the struct.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = static_cast<__u16>(type);
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++m_sequence;
    request.body.rtgen_family = family;
    if (::send(m_fd, &request, request.header.nlmsg_len, 0) < 0) return false;

    std::vector<char> buffer(32768);
    for (;;) {
        const ssize_t received = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR) continue;
        if (received < 0 && errno == EAGAIN) {
            // The dump is answered at once; a short wait covers a busy kernel.
            pollfd readable{m_fd, POLLIN, 0};
            // Gives up when nothing arrives within a second.
            if (::poll(&readable, 1, 1000) <= 0) return false;
            continue;
        }
        if (received <= 0) return false;
        int length = static_cast<int>(received);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            // Messages left over from a dump that ended early carry an older number and are
            // skipped.
            if (header->nlmsg_seq != m_sequence) continue;
            // A dump can span several reads; only this message ends it successfully.
            if (header->nlmsg_type == NLMSG_DONE) return true;
            if (header->nlmsg_type == NLMSG_ERROR) return false;
            if (header->nlmsg_type == RTM_NEWLINK) readLink(header, into);
            if (header->nlmsg_type == RTM_NEWROUTE) readRoute(header, into);
        }
    }
}

}  // namespace qm::pathmon
