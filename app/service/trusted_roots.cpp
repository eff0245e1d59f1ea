#include "app/service/trusted_roots.h"

#include "common/build_settings.h"

#include <QSslConfiguration>

namespace qm {

QList<QSslCertificate> trustedRootsWithExtraCa() {
    static QString loadedFrom;
    static QList<QSslCertificate> roots;
    const QString extra = buildSettings().extraCaFile;
    if (extra.isEmpty()) return {};
    if (extra != loadedFrom) {
        loadedFrom = extra;
        roots = QSslConfiguration::systemCaCertificates() + QSslCertificate::fromPath(extra, QSsl::Pem);
    }
    return roots;
}

}  // namespace qm
