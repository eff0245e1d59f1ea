/*
 * Sends HTTPS requests through one QNetworkAccessManager and reduces each reply to status, body
 * and error. send() is start() plus a local event loop that runs until the reply has finished, so
 * a service living in the same thread can answer meanwhile.
 */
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
    QNetworkReply* reply = start(method, url, body, timeout);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits a second longer than the transfer timeout, 6000 ms for 5 s, so Qt's own timeout ends
    // the reply first and sets its error.
    if (!reply->isFinished()) finished.wait(int(timeout.count()) + 1000);
    const auto outcome = outcomeOf(*reply);
    reply->deleteLater();
    return outcome;
}

QNetworkReply* TestClient::start(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                 std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Platform", "macos");
    request.setTransferTimeout(int(timeout.count()));
    auto tls = QSslConfiguration::defaultConfiguration();
    if (m_trust == Trust::TestCa) trustTestCa(tls);
    request.setSslConfiguration(tls);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    reply->setParent(&m_network);
    return reply;
}

TestClient::Outcome TestClient::outcomeOf(QNetworkReply& reply) {
    // Without an HTTP answer the attribute is missing and converts to 0. An aborted reply is
    // closed and can't be read.
    return {reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply.isOpen() ? reply.readAll() : QByteArray(), reply.error()};
}

}  // namespace qm::test
