/*
 * Derives the kinds of network connection from the kernel's link folders in sysfs. readLinks()
 * gathers the facts of the links, connectionKindOf() classifies one link and connectionKindsOf()
 * reduces the results to distinct kinds. The class runs this chain for check() and again when its
 * netlink socket becomes readable; the netlink messages serve as a wake-up and their content is
 * not parsed.
 */
#include "app/connection/linux_connectivity.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace qm {
namespace {

// A file that cannot be opened gives an empty array. Trimming removes the newline that ends sysfs
// values, which comparisons such as the one with "1" depend on.
QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(4096).trimmed();
}

QString devTypeOf(const QByteArray& uevent) {
    for (const QByteArray& line : uevent.split('\n')) {
        // 8 is the length of "DEVTYPE=", so "DEVTYPE=wlan" gives "wlan".
        if (line.startsWith("DEVTYPE=")) return QString::fromLatin1(line.mid(8));
    }
    return {};
}

}  // namespace

// The order of the tests decides. Wi-Fi and TAP links also carry the Ethernet hardware type, so
// the Ethernet test comes after the more specific ones; moved up, it would claim them.
std::optional<ConnectionKind> connectionKindOf(const LinkFacts& link) {
    if (!link.up || link.arpType == ARPHRD_LOOPBACK) return std::nullopt;
    if (link.tun || link.devType == QLatin1String("wireguard") || link.arpType == ARPHRD_NONE) return ConnectionKind::vpn;
    if (link.wireless || link.devType == QLatin1String("wlan")) return ConnectionKind::wifi;
    if (link.devType == QLatin1String("wwan")) return ConnectionKind::mobile;
    if (link.devType == QLatin1String("bluetooth") || link.name.startsWith(QLatin1String("bnep"))) return ConnectionKind::bluetooth;
    if (link.arpType == ARPHRD_ETHER) return ConnectionKind::ethernet;
    return ConnectionKind::other;
}

QList<ConnectionKind> connectionKindsOf(const QList<LinkFacts>& links) {
    QList<ConnectionKind> kinds;
    for (const LinkFacts& link : links) {
        const auto kind = connectionKindOf(link);
        if (kind && !kinds.contains(*kind)) kinds.append(*kind);
    }
    if (kinds.isEmpty()) kinds.append(ConnectionKind::none);
    return kinds;
}

QList<LinkFacts> readLinks(const QString& classNetDir) {
    QList<LinkFacts> links;
    const QDir root(classNetDir);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QDir link(root.filePath(name));
        LinkFacts facts;
        facts.name = name;
        facts.arpType = readSmallFile(link.filePath(QStringLiteral("type"))).toInt();
        facts.devType = devTypeOf(readSmallFile(link.filePath(QStringLiteral("uevent"))));
        facts.wireless = link.exists(QStringLiteral("wireless"));
        facts.tun = link.exists(QStringLiteral("tun_flags"));
        bool ok = false;
        // Base 16 accepts the 0x prefix: "0x1003" has the IFF_UP bit (1) set, "0x1002" does not.
        // Unreadable flags leave ok false and the link counts as down.
        const uint flags = readSmallFile(link.filePath(QStringLiteral("flags"))).toUInt(&ok, 16);
        // sysfs "flags" never carries IFF_RUNNING (the kernel adds it only to netlink and ioctl
        // answers); "carrier" reads 1 exactly when an up link has its carrier.
        facts.up = ok && (flags & IFF_UP) && readSmallFile(link.filePath(QStringLiteral("carrier"))) == "1";
        links.append(facts);
    }
    return links;
}

LinuxConnectivity::LinuxConnectivity(QObject* parent) : Connectivity(parent) {
    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_socket < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(std::exchange(m_socket, -1));
        return;
    }
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxConnectivity::onNetlinkReadable);
}

LinuxConnectivity::~LinuxConnectivity() {
    // The notifier goes before the descriptor is closed, so it does not watch a closed or reused
    // number; left to the QObject base, it would be deleted after the close.
    delete m_notifier;
    if (m_socket >= 0) ::close(m_socket);
}

QCoro::Task<Result<QList<ConnectionKind>>> LinuxConnectivity::check() {
    co_return connectionKindsOf(readLinks());
}

void LinuxConnectivity::onNetlinkReadable() {
    // The messages only say that something changed; the links are read afresh either way,
    // so a burst (or an overrun of the socket) makes one report.
    std::array<char, 8192> buffer{};
    // Reads until the non-blocking socket has nothing left; unread messages would keep the
    // notifier firing.
    while (::recv(m_socket, buffer.data(), buffer.size(), 0) > 0) {
    }
    Q_EMIT changed(connectionKindsOf(readLinks()));
}

}  // namespace qm
