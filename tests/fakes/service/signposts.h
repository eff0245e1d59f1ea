#pragma once

#include <QString>
#include <QStringList>

namespace qm::test {

class FakeService;

// The public signposts of endpoint discovery, each under its own host name so a test can
// block any of them through the CONNECT proxy.
struct SignpostSite {
    QString traceHost = QStringLiteral("trace.test");
    QString shortHost = QStringLiteral("short.test");
    QString rawHost = QStringLiteral("raw.test");
    QString cdnHost = QStringLiteral("cdn.test");
    QStringList mirrorHosts{QStringLiteral("m1.test"), QStringLiteral("m2.test"), QStringLiteral("m3.test"),
                            QStringLiteral("m4.test"), QStringLiteral("m5.test")};
    QString org = QStringLiteral("quillmoor-seeds");
    QString shortPath = QStringLiteral("/seeds");

    QString shortLink() const { return QStringLiteral("https://") + shortHost + shortPath; }
    QString seedFilePath() const { return QLatin1Char('/') + org + QStringLiteral("/assets/master/api/endpoint.txt"); }
    QString rawAddress() const { return QStringLiteral("https://") + rawHost + seedFilePath(); }
    QString cdnPath() const { return QStringLiteral("/gh/") + org + QStringLiteral("/assets@master/api/endpoint.txt"); }
};

// The trace page, the short link's redirect to the raw seed file, the seed file on the
// raw-content host, its CDN copy and the five mirrors, all holding `seedFile`.
void serveSignposts(FakeService& service, const SignpostSite& site, const QString& seedFile);

}  // namespace qm::test
