#pragma once

#include <QString>

namespace qm {

// How Packetry ships with this host, read once from the host's bundle: as a system extension
// inside it (the direct build) or as an app extension (the store build).
struct HostPackaging {
    bool systemExtensionMode = false;
    QString hostBundlePath;
    QString sysexProviderBundleId;  // host identifier + ".packetry"
    QString sysexBundleURL;         // where the system extension's bundle lies in the host's

    // The packaging of the bundle at `hostBundlePath` with identifier `hostBundleId`.
    static HostPackaging of(const QString& hostBundlePath, const QString& hostBundleId);
    // The running host's, computed at first use and kept for the process; logs the mode.
    static const HostPackaging& current();

    QString providerBundleId() const;
    QString appGroup() const;
    QString distributionChannel() const;
    // Re-read from the host's bundle on every use.
    QString vpnDisplayName() const;
};

inline const QString kSystemExtensionAppGroup = QStringLiteral("QM7RT4ZK2W.group.com.tarbeck.quillmoor");
inline const QString kAppExtensionAppGroup = QStringLiteral("group.com.tarbeck.quillmoor");

}  // namespace qm
