// Runs a tunnel through `netextd --real-tun` inside the network namespace unshare(1) made for it
// and prints what the kernel shows of the device while the tunnel runs and after it stops, as
// one JSON object.
#include "platform/netext/broker_client.h"
#include "platform/netext/tunnel_network_settings.h"
#include "platform/netext/tunnel_provider_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>

using namespace qm::netext;
using Json = nlohmann::ordered_json;

namespace {

// Serves both as the name of the provider's link in the providers directory and as the identifier
// in the saved protocol configuration, so the two cannot drift apart.
const QString kProviderId = QStringLiteral("com.example.host.packetry");

TunnelNetworkSettings tunnelSettings() {
    TunnelNetworkSettings settings;
    settings.tunnelRemoteAddress = QStringLiteral("192.0.2.1");
    settings.mtu = 1400;
    settings.ipv4 = IPv4Settings{{QStringLiteral("172.19.0.1")},
                                 {QStringLiteral("255.255.255.252")},
                                 {IPv4Route::defaultRoute(), {QStringLiteral("10.20.0.0"), QStringLiteral("255.255.0.0")}},
                                 {{QStringLiteral("10.20.5.0"), QStringLiteral("255.255.255.0")}}};
    settings.ipv6 = IPv6Settings{{QStringLiteral("fdfe:dcba:9876::1")}, {126}, {{QStringLiteral("2000::"), 3}}, {{QStringLiteral("2001:db8::"), 32}}};
    return settings;
}

QString text(const QByteArray& line) { return QString::fromLatin1(line).trimmed(); }

// Every address on `device` as "address/prefix".
Json addressesOf(const QString& device) {
    // Starts as an empty array because a default Json is null, and the report should show [] when
    // nothing is found.
    Json result = Json::array();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return result;
    for (auto* item = list; item; item = item->ifa_next) {
        // An interface without an address has a null ifa_addr, so this check must come before the
        // family is read.
        if (!item->ifa_addr || QString::fromLatin1(item->ifa_name) != device) continue;
        const int family = item->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        char buffer[INET6_ADDRSTRLEN] = {};
        int prefix = 0;
        if (family == AF_INET) {
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr, buffer, sizeof buffer);
            prefix = std::popcount(reinterpret_cast<sockaddr_in*>(item->ifa_netmask)->sin_addr.s_addr);
        } else {
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(item->ifa_addr)->sin6_addr, buffer, sizeof buffer);
            // Adds up the ones over all 16 bytes; a /126 mask gives 15 * 8 + 6.
            for (const auto byte : reinterpret_cast<sockaddr_in6*>(item->ifa_netmask)->sin6_addr.s6_addr) prefix += std::popcount(byte);
        }
        result.push_back(std::string(buffer) + "/" + std::to_string(prefix));
    }
    ::freeifaddrs(list);
    return result;
}

// IPv4 routes through `device` from /proc/net/route as "destination/prefix".
Json ipv4RoutesOf(const QString& device) {
    Json result = Json::array();
    QFile table(QStringLiteral("/proc/net/route"));
    if (!table.open(QIODevice::ReadOnly)) return result;
    // Files under /proc have no size, so they are read whole rather than line by line.
    for (const auto& line : table.readAll().split('\n').mid(1)) {
        // The heading line is already gone through mid(1). Field 0 is the device, 1 the
        // destination and 7 the mask.
        const auto fields = text(line).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // The text after the last newline is empty and has too few fields, so the size test also
        // guards the indexing.
        if (fields.size() < 8 || fields[0] != device) continue;
        in_addr destination{static_cast<in_addr_t>(fields[1].toUInt(nullptr, 16))};
        char buffer[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &destination, buffer, sizeof buffer);
        result.push_back(std::string(buffer) + "/" + std::to_string(std::popcount(fields[7].toUInt(nullptr, 16))));
    }
    return result;
}

// IPv6 routes through `device` from /proc/net/ipv6_route as "destination/prefix".
Json ipv6RoutesOf(const QString& device) {
    Json result = Json::array();
    QFile table(QStringLiteral("/proc/net/ipv6_route"));
    if (!table.open(QIODevice::ReadOnly)) return result;
    for (const auto& line : table.readAll().split('\n')) {
        const auto fields = text(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // This table has no heading line, and the device name is the tenth and last field.
        if (fields.size() < 10 || fields[9] != device) continue;
        // Here the address is 32 hex digits in address order, which become the 16 bytes inet_ntop
        // expects.
        const QByteArray raw = QByteArray::fromHex(fields[0].toLatin1());
        char buffer[INET6_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET6, raw.constData(), buffer, sizeof buffer);
        // The prefix length is hexadecimal too: 80 means 128.
        result.push_back(std::string(buffer) + "/" + std::to_string(fields[1].toInt(nullptr, 16)));
    }
    return result;
}

// Links of this network namespace (/sys/class/net would show those of the namespace sysfs was mounted in).
QStringList tunDevices() {
    QStringList names;
    auto* list = ::if_nameindex();
    // The list ends with an entry whose index is 0. A null list, returned on failure, gives no
    // names.
    for (auto* item = list; item && item->if_index != 0; ++item)
        if (QString name = QString::fromLatin1(item->if_name); name.startsWith(QLatin1String("utun"))) names.append(name);
    ::if_freenameindex(list);
    return names;
}

// The device's MTU and IFF_ flags.
std::pair<int, int> linkOf(const QString& device) {
    ifreq request{};
    // The request is zeroed and at most IFNAMSIZ - 1 characters are copied, so the name stays
    // terminated.
    std::strncpy(request.ifr_name, device.toLatin1().constData(), IFNAMSIZ - 1);
    // The socket is only a handle for the ioctl calls; nothing is sent through it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // ifr_mtu and ifr_flags share a union, so the MTU is taken out before the next call overwrites
    // it. The name lies outside that union and serves both calls. A failed call gives 0, which the
    // report shows as a wrong MTU or a link that is down.
    const int mtu = ::ioctl(fd, SIOCGIFMTU, &request) == 0 ? request.ifr_mtu : 0;
    const int flags = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 ? request.ifr_flags : 0;
    ::close(fd);
    return {mtu, flags};
}

// Each step waits for its event; the limit only ends a hang. Starting a broker and a provider
// process can take seconds on a busy machine, so a tight limit would fail a working tunnel.
constexpr int kHangLimitMs = 60'000;

// The TUN device test searches for the "tun probe:" prefix to tell a failed tunnel from a machine
// without namespaces, so the text must match there. The 2 becomes the exit code of the probe.
int fail(const char* step) {
    std::fprintf(stderr, "tun probe: %s\n", step);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("run/netextd.sock"));
    // Set before the broker is started and the client is built, so that both find the same path in
    // their environment.
    qputenv("QM_NETEXT_SOCKET", socket.toUtf8());
    qputenv("QM_NETEXTD", "/nonexistent");  // the client must use the broker started here
    QDir().mkpath(dir.filePath(QStringLiteral("providers")));
    QDir().mkpath(dir.filePath(QStringLiteral("state")));
    QFile::link(QStringLiteral(QM_TEST_PROVIDER), dir.filePath(QStringLiteral("providers/")) + kProviderId);

    QProcess broker;
    // Broker errors go to the probe's own standard error, which the test prints on failure. Its
    // standard output is not forwarded and so cannot mix with the report.
    broker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    broker.start(QStringLiteral(QM_NETEXTD), {QStringLiteral("--real-tun"), QStringLiteral("--socket"), socket, QStringLiteral("--state"),
                                              dir.filePath(QStringLiteral("state")), QStringLiteral("--providers"), dir.filePath(QStringLiteral("providers"))});
    // Also stops waiting when the broker exits early; the second look at the socket then separates
    // that from success.
    if (!QTest::qWaitFor([&] { return QFile::exists(socket) || broker.state() == QProcess::NotRunning; }, kHangLimitMs) || !QFile::exists(socket))
        return fail("the broker did not start");

    BrokerClient client(QStringLiteral("com.example.host"));
    auto manager = std::make_shared<TunnelProviderManager>(client);
    manager->setEnabled(true);
    manager->setProtocolConfiguration(TunnelProviderProtocol{kProviderId, QStringLiteral("Quillmoor"), QVariantMap{}});
    bool saved = false;
    // An error leaves saved false, so a refused save is reported only once the wait below runs
    // out. The wait runs the event loop, which the callback needs.
    manager->saveToPreferences([&](std::optional<NetextError> error) { saved = !error; });
    if (!QTest::qWaitFor([&] { return saved; }, kHangLimitMs)) return fail("save failed");

    VpnConnection& connection = *manager->connection();
    // The settings travel as JSON text under one key of the start options.
    const QString settings = QString::fromStdString(toJson(tunnelSettings()).dump());
    // The completion result is ignored because the connection status decides whether the tunnel
    // came up.
    connection.startVPNTunnel(QVariantMap{{QStringLiteral("settings"), settings}}, [](std::optional<NetextError>) {});
    if (!QTest::qWaitFor([&] { return connection.status() == VpnStatus::Connected; }, kHangLimitMs)) return fail("the tunnel did not connect");

    Json report;
    const QStringList devices = tunDevices();
    report["devices"] = Json::array();
    for (const auto& device : devices) report["devices"].push_back(device.toStdString());
    // With no device or several, the details are left out and the list of names alone shows what
    // went wrong.
    if (devices.size() == 1) {
        const QString device = devices.front();
        const auto [mtu, flags] = linkOf(device);
        report["mtu"] = mtu;
        report["up"] = (flags & IFF_UP) != 0;
        report["addresses"] = addressesOf(device);
        report["ipv4Routes"] = ipv4RoutesOf(device);
        report["ipv6Routes"] = ipv6RoutesOf(device);
    }

    // Everything above had to be read first, since the device is expected to vanish with the
    // tunnel.
    connection.stopVPNTunnel();
    if (!QTest::qWaitFor([&] { return connection.status() == VpnStatus::Disconnected; }, kHangLimitMs)) return fail("the tunnel did not stop");
    report["devicesAfterStop"] = Json::array();
    // The kernel is asked once, right after the status changes, so the device must be gone by the
    // time Disconnected is reported.
    for (const auto& device : tunDevices()) report["devicesAfterStop"].push_back(device.toStdString());

    broker.terminate();
    broker.waitForFinished(3000);
    // The only text on standard output, which the test parses whole as one JSON document.
    std::printf("%s\n", report.dump().c_str());
    return 0;
}
