#pragma once

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>

#include <chrono>

namespace qm::test {

// A blocking HTTPS client for the fake's own tests; it trusts the test CA unless told not to.
class TestClient {
public:
    enum class Trust { TestCa, SystemOnly };

    struct Outcome {
        int status = 0;  // 0 when no HTTP answer came
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };

    explicit TestClient(Trust trust = Trust::TestCa, QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::NoProxy));

    Outcome send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                 std::chrono::milliseconds timeout = std::chrono::seconds(5));
    Outcome get(const QUrl& url) { return send("GET", url); }

    // Starts a request and returns at once; the reply belongs to the client.
    QNetworkReply* start(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));
    static Outcome outcomeOf(QNetworkReply& reply);

private:
    QNetworkAccessManager m_network;
    Trust m_trust;
};

}  // namespace qm::test
