#include "tests/fakes/service/test_ca.h"

#include <QFile>

namespace qm::test {

QString testCaFile() {
    return QStringLiteral(QM_TEST_CERT_DIR "/ca.pem");
}

QSslCertificate testCaCertificate() {
    static const QSslCertificate certificate = [] {
        QFile file(testCaFile());
        return file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll(), QSsl::Pem) : QSslCertificate();
    }();
    return certificate;
}

void trustTestCa(QSslConfiguration& config) {
    // Setting a CA list switches off loading system roots on demand, so the system roots
    // join the list explicitly.
    static const QList<QSslCertificate> wanted = QSslConfiguration::systemCaCertificates() << testCaCertificate();
    auto trusted = config.caCertificates();
    for (const auto& certificate : wanted) {
        if (!trusted.contains(certificate)) trusted << certificate;
    }
    config.setCaCertificates(trusted);
}

}  // namespace qm::test
