/*
 * Supplies the certificate and private key that the fake service presents. The default pair is
 * read from the build's certificate directory; for further names, issue() runs the openssl program
 * to make a new key and a certificate signed by the test CA. Failures come back as an empty
 * identity.
 */
#include "tests/fakes/service/tls_identity.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace qm::test {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TlsIdentity load(const QString& certificatePath, const QString& keyPath) {
    // QSslKey is told to expect an EC key, so both the build's leaf key and the one made in
    // issue() must be of that type.
    return TlsIdentity{.certificate = QSslCertificate(readFile(certificatePath), QSsl::Pem),
                       .privateKey = QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem)};
}

bool runOpenssl(const QStringList& arguments, const QString& workingDirectory) {
    QProcess openssl;
    openssl.setWorkingDirectory(workingDirectory);
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral(QM_OPENSSL_EXECUTABLE), arguments);
    // waitForFinished() also returns false when the program can't be started or runs past Qt's
    // default 30 seconds.
    return openssl.waitForFinished() && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// One subjectAltName entry; empty for a name that could smuggle in another entry.
QString altNameEntry(const QString& name) {
    if (QHostAddress(name).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol) return "IP:" + name;
    static const QRegularExpression hostName(QStringLiteral(R"(^(\*\.)?[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*$)"));
    return hostName.match(name).hasMatch() ? "DNS:" + name : QString();
}

}  // namespace

TlsIdentity TlsIdentity::buildDefault() {
    static const TlsIdentity identity = load(QStringLiteral(QM_TEST_CERT_DIR "/leaf.pem"),
                                             QStringLiteral(QM_TEST_CERT_DIR "/leaf.key"));
    return identity;
}

TlsIdentity TlsIdentity::issue(const QStringList& extraNames) {
    QStringList entries;
    // The new certificate replaces the default one, so it has to repeat the default's names.
    const auto defaults = buildDefault().certificate.subjectAlternativeNames();
    for (const auto& name : defaults.values(QSsl::DnsEntry)) entries << "DNS:" + name;
    for (const auto& address : defaults.values(QSsl::IpAddressEntry)) entries << "IP:" + address;
    for (const auto& name : extraNames) {
        const auto entry = altNameEntry(name);
        // One malformed name refuses the whole list, before openssl is run.
        if (entry.isEmpty()) return TlsIdentity{};
        entries << entry;
    }

    // The directory and the new key in it are deleted on return; load() has read both files into
    // memory by then.
    QTemporaryDir dir;
    if (!dir.isValid()) return TlsIdentity{};
    const QString ca = QStringLiteral(QM_TEST_CERT_DIR);
    // The second command needs the key written by the first, and && skips it when that one fails.
    const bool made =
        runOpenssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", "leaf.key"},
                   dir.path()) &&
        runOpenssl({"req", "-x509", "-config", QStringLiteral(QM_TEST_CERT_CONFIG), "-extensions", "leaf_ext",
                    "-key", "leaf.key", "-CA", ca + "/ca.pem", "-CAkey", ca + "/ca.key", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=" + entries.join(','), "-days", "30", "-out", "leaf.pem"},
                   dir.path());
    return made ? load(dir.filePath("leaf.pem"), dir.filePath("leaf.key")) : TlsIdentity{};
}

}  // namespace qm::test
