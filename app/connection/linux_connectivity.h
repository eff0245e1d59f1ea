#pragma once

#include "app/connection/connectivity.h"

#include <QString>

#include <optional>

class QSocketNotifier;

namespace qm {

// What the kernel tells about one network link.
struct LinkFacts {
    QString name;
    int arpType = 0;    // ARPHRD_* of /sys/class/net/<name>/type
    QString devType;    // DEVTYPE of its uevent: "wlan", "wwan", "bluetooth", "wireguard", ...
    bool wireless = false;  // it has a "wireless" folder (older Wi-Fi drivers set no DEVTYPE)
    bool tun = false;       // a TUN/TAP device (it has "tun_flags")
    bool up = false;        // administratively up and with a carrier
};

// The kind a link counts as; none for loopback and links that are down.
std::optional<ConnectionKind> connectionKindOf(const LinkFacts& link);
// The distinct kinds of the links in the order of the links; {none} when no link counts.
QList<ConnectionKind> connectionKindsOf(const QList<LinkFacts>& links);

// The links under a sysfs "class/net" folder.
QList<LinkFacts> readLinks(const QString& classNetDir = QStringLiteral("/sys/class/net"));

// Connectivity from the kernel's links, re-read whenever rtnetlink reports a change of a
// link or an address. Without a netlink socket it still answers check(), just never reports a change.
class LinuxConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit LinuxConnectivity(QObject* parent = nullptr);
    ~LinuxConnectivity() override;

    QCoro::Task<Result<QList<ConnectionKind>>> check() override;

private:
    void onNetlinkReadable();

    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace qm
