#pragma once

#include "common/async.h"

#include <QList>
#include <QSslCertificate>

namespace qm {

// Starts reading the system's trust store and the build's extra CA on a worker thread (once
// per extra CA file; later calls share that read) and completes on the UI thread once they
// are read. Reading every system certificate takes long enough to hold up a frame, so
// start-up begins it early and the first request awaits it.
Shared<void> trustedRootsLoaded();

// The system's trust store plus the build's extra CA, or nothing when no extra CA is
// configured (the default on-demand system roots then apply). A CA list given to Qt
// replaces loading the system roots on demand, so they have to join it explicitly.
// Waits for the read of trustedRootsLoaded() when it has not finished yet.
QList<QSslCertificate> trustedRootsWithExtraCa();

}  // namespace qm
