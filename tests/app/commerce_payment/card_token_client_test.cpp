// The card processor's client against real loopback peers on the real clock: what Qt and
// the TLS stack enforce cannot be seen on the virtual clock.
#include "app/commerce/card_token_client.h"
#include "tests/fakes/service/test_ca.h"
#include "tests/fakes/service/tls_identity.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

const CardDetails kCard{QStringLiteral("4242424242424242"), QStringLiteral("12"), QStringLiteral("2039"), QStringLiteral("123")};

// The real clock, no proxy, and the test CA trusted as the app trusts it in local runs.
class CardTokenClientTest : public testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(nullptr);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        m_defaults = QSslConfiguration::defaultConfiguration();
        QSslConfiguration config = m_defaults;
        trustTestCa(config);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(m_defaults); }

    static QString base(const QHostAddress& address, quint16 port) {
        return QStringLiteral("https://%1:%2").arg(address.toString()).arg(port);
    }

private:
    QSslConfiguration m_defaults;
};

// A peer that takes the connection and never says a word, not even its TLS hello: only the
// client's own deadline ends the exchange.
TEST_F(CardTokenClientTest, SilentPeerEndsAtTheDeadline) {
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    QObject::connect(&peer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = peer.nextPendingConnection()) held.push_back(socket);
    });
    CardTokenClient client(base(QHostAddress::LocalHost, peer.serverPort()), 300ms);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto answer = QCoro::waitFor(client.createToken(QStringLiteral("pk_test_x"), kCard));
    const qint64 took = elapsed.elapsed();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, Error::Kind::Timeout) << answer.error().message.toStdString();
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 5000);
    EXPECT_EQ(held.size(), 1u) << "the peer was reached";
}

// A peer with a certificate from a trusted CA answers a token over a verified connection;
// the same peer reached under a name its certificate does not hold is refused.
TEST_F(CardTokenClientTest, TokenOnlyFromAPeerWhoseCertificateHoldsItsName) {
    const TlsIdentity identity = TlsIdentity::buildDefault();
    ASSERT_FALSE(identity.isNull());
    struct Case {
        const char* name;
        QHostAddress address;
        bool answered;
    };
    // 127.0.0.2 is loopback too, but the certificate names 127.0.0.1 only.
    const Case cases[] = {{"NameHeld", QHostAddress(QStringLiteral("127.0.0.1")), true},
                          {"NameNotHeld", QHostAddress(QStringLiteral("127.0.0.2")), false}};
    for (const Case& c : cases) {
        QSslServer peer;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity.certificate);
        tls.setPrivateKey(identity.privateKey);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        peer.setSslConfiguration(tls);
        ASSERT_TRUE(peer.listen(c.address)) << c.name;
        QObject::connect(&peer, &QTcpServer::pendingConnectionAvailable, [&peer] {
            while (auto* socket = qobject_cast<QSslSocket*>(peer.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    const QByteArray body = R"({"id":"tok_loopback"})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        CardTokenClient client(base(c.address, peer.serverPort()), 5s);
        const auto answer = QCoro::waitFor(client.createToken(QStringLiteral("pk_test_x"), kCard));
        if (c.answered) {
            ASSERT_TRUE(answer) << c.name << ": " << answer.error().message.toStdString();
            EXPECT_EQ(answer->token, QStringLiteral("tok_loopback"));
        } else {
            ASSERT_FALSE(answer) << c.name;
            EXPECT_EQ(answer.error().kind, Error::Kind::Network) << answer.error().message.toStdString();
        }
    }
}

}  // namespace
}  // namespace qm::test
