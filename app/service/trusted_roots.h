#pragma once

#include <QList>
#include <QSslCertificate>

namespace qm {

// The system's trust store plus the build's extra CA, or nothing when no extra CA is
// configured (the default on-demand system roots then apply). A CA list given to Qt
// replaces loading the system roots on demand, so they have to join it explicitly.
QList<QSslCertificate> trustedRootsWithExtraCa();

}  // namespace qm
