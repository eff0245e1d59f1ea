#include "app/connection/connectivity.h"

#include "app/connection/linux_connectivity.h"

#include <QCoreApplication>
#include <QPointer>

namespace qm {
namespace {

Connectivity* installed = nullptr;

}  // namespace

Connectivity& Connectivity::instance() {
    if (installed) return *installed;
    // Owned by the application, so its socket notifier goes while the event loop still exists.
    static QPointer<Connectivity> platform;
    if (!platform) platform = new LinuxConnectivity(QCoreApplication::instance());
    return *platform;
}

void Connectivity::setInstance(Connectivity* connectivity) {
    installed = connectivity;
}

}  // namespace qm
