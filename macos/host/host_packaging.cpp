/*
 * Decides with one file check whether the tunnel is packaged as a system extension or an app
 * extension, and derives the identifiers and names that go with each. of() fills the record from a
 * bundle path and identifier, current() keeps one such record for the process, and the accessors
 * branch on systemExtensionMode.
 */
#include "macos/host/host_packaging.h"

#include "common/log.h"
#include "platform/foundation/bundle.h"

#include <QFileInfo>

namespace qm {

namespace {

const QString kAppName = QStringLiteral("Quillmoor");

// Empty when the bundle cannot be opened or the value is missing or not text; vpnDisplayName()
// then falls back to kAppName.
QString displayNameOf(const QString& bundlePath) {
    const auto bundle = foundation::Bundle::at(bundlePath);
    if (!bundle) return {};
    const QVariant name = bundle->infoValue(QStringLiteral("CFBundleDisplayName"));
    return name.typeId() == QMetaType::QString ? name.toString() : QString();
}

}  // namespace

HostPackaging HostPackaging::of(const QString& hostBundlePath, const QString& hostBundleId) {
    HostPackaging packaging;
    packaging.hostBundlePath = hostBundlePath;
    // Host identifier "a.b" gives provider "a.b.packetry", whose bundle is looked for as
    // "a.b.packetry.systemextension".
    packaging.sysexProviderBundleId = (hostBundleId.isEmpty() ? QStringLiteral("com.tarbeck.quillmoor") : hostBundleId) + QStringLiteral(".packetry");
    packaging.sysexBundleURL = hostBundlePath + QStringLiteral("/Contents/Library/SystemExtensions/") + packaging.sysexProviderBundleId +
                               QStringLiteral(".systemextension");
    // With an empty host path the URL would start at the root directory, so that case is ruled out
    // before the disk is asked.
    packaging.systemExtensionMode = !hostBundlePath.isEmpty() && QFileInfo::exists(packaging.sysexBundleURL);
    return packaging;
}

const HostPackaging& HostPackaging::current() {
    // Evaluated once: an extension added or removed later does not change the mode until the host
    // restarts.
    static const HostPackaging packaging = [] {
        const auto bundle = foundation::Bundle::main();
        auto made = of(bundle.path(), bundle.identifier());
        Logger(QStringLiteral("[CoreBridge] "))
            .info(QStringLiteral("tunnel packaging: ") + (made.systemExtensionMode ? QStringLiteral("system extension") : QStringLiteral("app extension")));
        return made;
    }();
    return packaging;
}

QString HostPackaging::providerBundleId() const {
    return systemExtensionMode ? sysexProviderBundleId : QStringLiteral("com.tarbeck.quillmoor.service");
}

QString HostPackaging::appGroup() const { return systemExtensionMode ? kSystemExtensionAppGroup : kAppExtensionAppGroup; }

QString HostPackaging::distributionChannel() const { return systemExtensionMode ? QStringLiteral("direct") : QStringLiteral("appstore"); }

QString HostPackaging::vpnDisplayName() const {
    if (!systemExtensionMode) return kAppName;
    const QString name = displayNameOf(hostBundlePath);
    return name.isEmpty() ? kAppName : name;
}

}  // namespace qm
