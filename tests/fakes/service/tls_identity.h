#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

namespace qm::test {

// A server certificate from the test CA and its private key.
struct TlsIdentity {
    QSslCertificate certificate{};
    QSslKey privateKey{};

    bool isNull() const { return certificate.isNull() || privateKey.isNull(); }

    // The certificate made with the build, for "localhost", 127.0.0.1, "*.test" and
    // "*.quillmoor.test". A wildcard covers one label only: "api.demo.test" needs its own.
    static TlsIdentity buildDefault();
    // A fresh certificate from the test CA for the default names and `extraNames` (host
    // names, wildcards of one label, or IP addresses). Null when a name is malformed or
    // the signing fails.
    static TlsIdentity issue(const QStringList& extraNames);
};

}  // namespace qm::test
