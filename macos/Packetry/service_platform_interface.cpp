/*
 * Connects the engine's context-free C callbacks to one live object and turns the engine's tunnel
 * options into a tunnel descriptor. Callbacks that need the object take a strong reference from a
 * mutex-guarded weak pointer, so it cannot be destroyed while they use it. Path updates flow from
 * the monitor to the engine. setUpTunnel() parses the options, hands the settings to the provider,
 * waits for a result, an interrupt or the timeout, and then looks for the descriptor.
 */
#include "macos/Packetry/service_platform_interface.h"

#include "macos/Packetry/file_logger.h"
#include "macos/Packetry/log_message.h"
#include "macos/Packetry/packet_tunnel_provider.h"
#include "macos/Packetry/tunnel_settings.h"
#include "platform/pathmon/path_monitor.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qm::packetry {
namespace {

std::mutex currentMutex;
// Weak, so this global does not extend the object's life. A later create() takes the place of an
// earlier object here even while that one is still alive.
std::weak_ptr<ServicePlatformInterface> currentObject;

void writeLogCallback(const char* text) {
    if (!text) return;
    if (const auto object = ServicePlatformInterface::current()) object->writeLog(QString::fromUtf8(text));
}

int32_t findConnectionOwnerCallback(int32_t, const char*, int32_t, const char*, int32_t) { return -1; }
const char* packageNameByUidCallback(int32_t) { return nullptr; }
int32_t uidByPackageNameCallback(const char*) { return -1; }

int32_t startInterfaceMonitorCallback(int64_t serviceID) {
    const auto object = ServicePlatformInterface::current();
    return object ? object->startInterfaceMonitor(serviceID) : -1;
}

int32_t stopInterfaceMonitorCallback(int64_t) {
    const auto object = ServicePlatformInterface::current();
    if (!object) return -1;
    object->stopInterfaceMonitor();
    return 0;
}

int32_t autoDetectInterfaceControlCallback(int32_t) { return 0; }
void sendNotificationCallback(const char*) {}
const char* readWifiStateCallback() { return nullptr; }
void clearDnsCacheCallback() {}

struct ApplyOutcome {
    enum class Kind { Applied, Failed, Interrupted } kind = Kind::Applied;
    QString error;
};

// Feeds the interrupt into the same shared outcome that the settings completion fills, so
// setUpTunnel() has a single thing to wait for.
QCoro::Task<> completeOnInterrupt(Shared<void> interrupt, Shared<ApplyOutcome> applied) {
    co_await interrupt;
    applied.complete({ApplyOutcome::Kind::Interrupted, {}});
}

}  // namespace

ServicePlatformInterface::ServicePlatformInterface(PacketTunnelProvider& provider, LifeWatch providerLife)
    : m_provider(&provider), m_providerLife(std::move(providerLife)) {
    m_struct.underNetworkExtension = 1;
    m_struct.includeAllNetworks = 0;
    m_struct.useProcFS = 0;
    m_struct.usePlatformAutoDetectInterfaceControl = 1;
    m_struct.writeLog = writeLogCallback;
    m_struct.findConnectionOwner = findConnectionOwnerCallback;
    m_struct.packageNameByUid = packageNameByUidCallback;
    m_struct.uidByPackageName = uidByPackageNameCallback;
    m_struct.startInterfaceMonitor = startInterfaceMonitorCallback;
    m_struct.stopInterfaceMonitor = stopInterfaceMonitorCallback;
    m_struct.autoDetectInterfaceControl = autoDetectInterfaceControlCallback;
    m_struct.sendNotification = sendNotificationCallback;
    m_struct.readWifiState = readWifiStateCallback;
    m_struct.clearDnsCache = clearDnsCacheCallback;
    m_struct.getInterfaces = nullptr;
}

std::shared_ptr<ServicePlatformInterface> ServicePlatformInterface::create(PacketTunnelProvider& provider, LifeWatch providerLife) {
    // The constructor is private, which make_shared could not reach. Shared ownership is required,
    // because setUpTunnel() and startInterfaceMonitor() obtain further references from the object
    // itself.
    std::shared_ptr<ServicePlatformInterface> object(new ServicePlatformInterface(provider, std::move(providerLife)));
    std::lock_guard lock(currentMutex);
    currentObject = object;
    return object;
}

ServicePlatformInterface::~ServicePlatformInterface() { stopInterfaceMonitor(); }

std::shared_ptr<ServicePlatformInterface> ServicePlatformInterface::current() {
    std::lock_guard lock(currentMutex);
    return currentObject.lock();
}

void ServicePlatformInterface::writeLog(const QString& text) {
    for (const QString& line : engineLogLines(text)) {
        // Checked again before each line, so a long text stops being written once the provider is
        // seen to be gone.
        if (!m_providerLife) return;
        PacketTunnelProvider::writeLog(line);
    }
}

int ServicePlatformInterface::startInterfaceMonitor(std::int64_t serviceID) {
    auto monitor = std::make_unique<pathmon::PathMonitor>();
    // The handler holds a weak reference. With a strong one the object would own a monitor that in
    // turn owns the object, and neither would ever be freed.
    monitor->setUpdateHandler([weak = weak_from_this(), serviceID](const pathmon::Path& path) {
        if (weak.lock()) pushDefaultInterface(serviceID, path);
    });
    std::unique_ptr<pathmon::PathMonitor> previous;
    {
        // Swapping and starting under one lock keeps a concurrent stopInterfaceMonitor() from
        // moving the new monitor out before start() is called through the member.
        std::lock_guard lock(m_monitorMutex);
        previous = std::exchange(m_nwMonitor, std::move(monitor));
        m_nwMonitor->start();
    }
    // Two monitors would report two views of the path to one service.
    if (previous) previous->cancel();
    return 0;
}

void ServicePlatformInterface::stopInterfaceMonitor() {
    std::unique_ptr<pathmon::PathMonitor> monitor;
    {
        // The monitor is moved out under the lock and cancelled after it is released. A second
        // call finds an empty pointer and does nothing, as when the destructor follows an explicit
        // stop.
        std::lock_guard lock(m_monitorMutex);
        monitor = std::move(m_nwMonitor);
    }
    if (monitor) monitor->cancel();
}

void ServicePlatformInterface::pushDefaultInterface(std::int64_t serviceID, const pathmon::Path& path) {
    if (path.status == pathmon::PathStatus::Unsatisfied) {
        ReduzovidiUpdateDefaultInterface(serviceID, "", -1, false, false);
        return;
    }
    // Returning without a call leaves the engine with the interface it was last told about.
    // Otherwise the order of the list decides, and its front entry is reported as the default.
    if (path.availableInterfaces.empty()) return;
    const auto& first = path.availableInterfaces.front();
    ReduzovidiUpdateDefaultInterface(serviceID, first.name.c_str(), first.index, path.isExpensive, path.isConstrained);
}

// Both parameters are taken by value, since references could dangle once the coroutine has
// suspended.
QCoro::Task<int> ServicePlatformInterface::setUpTunnel(QByteArray tunnelOptionsJSON, Shared<void> interrupt) {
    if (!m_providerLife) {
        FileLogger::log(u"E", u"setUpTunnel: provider gone");
        co_return -1;
    }
    const auto self = shared_from_this();  // the engine keeps our structure's address meanwhile
    PacketTunnelProvider* provider = m_provider;
    const auto settings = tunnelNetworkSettingsFrom(tunnelOptionsJSON);
    if (!settings) {
        PacketTunnelProvider::writeLog(settings.error().message);
        co_return -1;
    }
    PacketTunnelProvider::writeLog(applyingSettingsLine(*settings));

    // The system completes on its own thread; the outcome is taken over on ours.
    Shared<ApplyOutcome> applied;
    detach(completeOnInterrupt(interrupt, applied), "settings interrupt");
    // The callback captures the shared outcome by value, so a completion that comes after the
    // timeout or an interrupt does not touch the finished coroutine's locals.
    provider->applyTunnelNetworkSettings(*settings, [applied](std::optional<netext::NetextError> error) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [applied, error] {
            applied.complete(error ? ApplyOutcome{ApplyOutcome::Kind::Failed, error->description} : ApplyOutcome{});
        }, Qt::QueuedConnection);
    });
    const LifeWatch life = m_providerLife;
    const auto outcome = co_await waitAtMost(applied, kSettingsTimeout);
    if (!outcome) {
        PacketTunnelProvider::writeLog(QStringLiteral("setUpTunnel: network settings were not applied within 30 s"));
        co_return -1;
    }
    if (outcome->kind == ApplyOutcome::Kind::Interrupted) {
        PacketTunnelProvider::writeLog(QStringLiteral("setUpTunnel: interrupted by a stop"));
        co_return -1;
    }
    if (outcome->kind == ApplyOutcome::Kind::Failed) {
        PacketTunnelProvider::writeLog(QStringLiteral("setUpTunnel: setTunnelNetworkSettings failed: ") + outcome->error);
        co_return -1;
    }
    // The provider may have been destroyed during the wait, and the raw pointer taken before it
    // must not be used then.
    if (!life) co_return -1;
    if (const int fd = provider->packetFlowDescriptor(); fd >= 0) {
        PacketTunnelProvider::writeLog(QStringLiteral("setUpTunnel: kvc fd=%1").arg(fd));
        co_return fd;
    }
    // Fallback for a provider that gives no descriptor: search the ones this process has open.
    const int scanned = findTunnelFileDescriptor();
    if (scanned >= 0) {
        PacketTunnelProvider::writeLog(QStringLiteral("setUpTunnel: scanned fd=%1").arg(scanned));
        co_return scanned;
    }
    PacketTunnelProvider::writeLog(QStringLiteral("setUpTunnel: no tunnel fd via KVC or scan"));
    co_return -1;
}

int findTunnelFileDescriptor() {
    const int count = ::getdtablesize();
    for (int fd = 0; fd < count; ++fd) {
        struct stat info {};
        // Only the TUN clone device answers TUNGETIFF; other devices could read the number otherwise.
        if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || major(info.st_rdev) != 10 || minor(info.st_rdev) != 200) continue;
        ifreq request{};
        // A TUN descriptor with no interface attached fails this request and is skipped.
        if (::ioctl(fd, TUNGETIFF, &request) != 0) continue;
        // A name that fills the field has no terminator, so its length is bounded by IFNAMSIZ.
        // "utun4" matches, "tun0" does not.
        if (QByteArray(request.ifr_name, int(strnlen(request.ifr_name, IFNAMSIZ))).startsWith("utun")) return fd;
    }
    return -1;
}

}  // namespace qm::packetry
