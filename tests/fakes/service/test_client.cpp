#include "tests/fakes/service/test_client.h"

#include "tests/fakes/service/test_ca.h"

#include <QSignalSpy>
#include <QSslConfiguration>

namespace qm::test {

TestClient::TestClient(Trust trust, QNetworkProxy proxy) : m_trust(trust) {
    m_network.setProxy(proxy);
}

TestClient::Outcome TestClient::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                     std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Platform", "macos");
    request.setTransferTimeout(int(timeout.count()));
    auto tls = QSslConfiguration::defaultConfiguration();
    if (m_trust == Trust::TestCa) trustTestCa(tls);
    request.setSslConfiguration(tls);

    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(int(timeout.count()) + 1000);
    Outcome outcome{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    reply->isOpen() ? reply->readAll() : QByteArray(), reply->error()};
    reply->deleteLater();
    return outcome;
}

}  // namespace qm::test
