#include "app/service/pooled_http_client.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_ca.h"
#include "tests/fakes/service/tls_identity.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

// The connection limit and the exchange limit are enforced by Qt's sockets and timers, which a
// virtual clock cannot see: these tests run on the real clock against loopback peers.
namespace qm::test {
namespace {

using namespace std::chrono_literals;

// The connection limit a loopback TLS handshake keeps well within, also in a sanitized build.
#if defined(__SANITIZE_ADDRESS__)
constexpr Millis kConnectLimit = 1500ms;
#else
constexpr Millis kConnectLimit = 150ms;
#endif

// Answers every request with a chunked body that never ends, from a thread of its own, so it
// goes on offering bytes while the test's UI thread is busy. It writes only as fast as the
// client reads, so what it holds itself stays small.
class EndlessAnswerServer : public QThread {
public:
    static constexpr qint64 kChunk = 64 * 1024;

    explicit EndlessAnswerServer(TlsIdentity identity) : m_identity(std::move(identity)) {
        start();
        m_listening.acquire();
    }
    ~EndlessAnswerServer() override {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    qint64 bytesSent() const { return m_sent.loadRelaxed(); }

protected:
    void run() override {
        QSslServer server;
        auto config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_identity.certificate);
        config.setPrivateKey(m_identity.privateKey);
        server.setSslConfiguration(config);
        if (server.listen(QHostAddress::LocalHost)) m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection())) serve(socket);
        });
        m_listening.release();
        exec();
    }

private:
    void serve(QSslSocket* socket) {
        // The head goes out once the request is in; the handshake's own writes feed nothing.
        const auto answering = std::make_shared<bool>(false);
        const auto feed = [this, socket, answering] {
            static const QByteArray chunk = QByteArray::number(kChunk, 16) + "\r\n" + QByteArray(kChunk, 'x') + "\r\n";
            while (*answering && socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() + socket->encryptedBytesToWrite() < 4 * kChunk) {
                socket->write(chunk);
                m_sent.fetchAndAddRelaxed(kChunk);
            }
        };
        const auto request = std::make_shared<QByteArray>();
        const auto readRequest = [socket, request, answering, feed] {
            *request += socket->readAll();
            if (*answering || !request->contains("\r\n\r\n")) return;
            *answering = true;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            feed();
        };
        QObject::connect(socket, &QSslSocket::readyRead, socket, readRequest);
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, feed);
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) readRequest();
    }

    TlsIdentity m_identity;
    QSemaphore m_listening;
    quint16 m_port = 0;
    QAtomicInteger<qint64> m_sent = 0;
};

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 processMemory(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return -1;
}

// Starts VmHWM again from the current size, so earlier tests' peaks do not count.
bool resetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

class PooledClientRealTimeTest : public FakeServiceFixture {
protected:
    static void SetUpTestSuite() {
        auto config = QSslConfiguration::defaultConfiguration();
        trustTestCa(config);
        QSslConfiguration::setDefaultConfiguration(config);
    }

    static HttpRequest get(QUrl url) {
        HttpRequest request;
        request.url = std::move(url);
        return request;
    }

    QUrl address(const char* path) const { return QUrl(service.baseUrl().toString() + QLatin1String(path)); }
};

// A 10 s transfer limit once cut off every answer slower than that, under a 30 s limit.
TEST_F(PooledClientRealTimeTest, AnswerSlowerThanTheConnectionLimitArrives) {
    service.on(Route{"GET", QStringLiteral("/v1/slow")}, FakeService::json(0, QStringLiteral("late")).after(kConnectLimit + 300ms));
    PooledHttpClient client(kConnectLimit);
    const auto exchange = QCoro::waitFor(client.send(get(address("/slow")), 5s));
    ASSERT_TRUE(exchange.answer) << exchange.failure.message.toStdString();
    EXPECT_EQ(exchange.answer->status, 200);
}

TEST_F(PooledClientRealTimeTest, PeerThatNeverCompletesTheHandshakeIsAConnectTimeout) {
    QTcpServer silent;  // the kernel accepts into the backlog; nobody ever speaks TLS
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    PooledHttpClient client(150ms);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto exchange = QCoro::waitFor(
        client.send(get(QUrl(QStringLiteral("https://127.0.0.1:%1/v1/member").arg(silent.serverPort()))), 5s));
    EXPECT_LT(elapsed.elapsed(), 4000);
    ASSERT_FALSE(exchange.answer);
    EXPECT_EQ(exchange.failure.kind, HttpFailure::Kind::ConnectTimeout);
    EXPECT_FALSE(exchange.failure.requestSent);
}

TEST_F(PooledClientRealTimeTest, SilentServiceRunsIntoTheExchangeLimit) {
    service.on(Route{"GET", QStringLiteral("/v1/member")}, FakeService::json(0, {}).after(1h));
    PooledHttpClient client(kConnectLimit);
    const auto exchange = QCoro::waitFor(client.send(get(address("/member")), kConnectLimit + 300ms));
    ASSERT_FALSE(exchange.answer);
    EXPECT_EQ(exchange.failure.kind, HttpFailure::Kind::Timeout);
    EXPECT_TRUE(exchange.failure.requestSent);
}

TEST_F(PooledClientRealTimeTest, OversizedAnswerIsRefused) {
    service.on(Route{"GET", QStringLiteral("/v1/huge")},
               Answer{.body = QByteArray(PooledHttpClient::kMaxAnswerBytes + 1, ' ')});
    PooledHttpClient client;
    const auto exchange = QCoro::waitFor(client.send(get(address("/huge")), 20s));
    ASSERT_FALSE(exchange.answer);
    EXPECT_EQ(exchange.failure.kind, HttpFailure::Kind::TooLarge);
}

// A chunked answer announces no length to refuse up front, and the cap once only queued an
// abort while nothing bounded what Qt's network thread took in: with the UI thread busy, an
// endless answer was read on by the gigabyte.
TEST_F(PooledClientRealTimeTest, EndlessChunkedAnswerIsCutAtTheCapWhileTheUiThreadIsBusy) {
    constexpr qint64 kCap = PooledHttpClient::kMaxAnswerBytes;
    EndlessAnswerServer peer(TlsIdentity::buildDefault());
    ASSERT_NE(peer.port(), 0);
    PooledHttpClient client;
    // One exchange first, so the set-up of TLS and of the network thread is not counted.
    service.on(Route{"GET", QStringLiteral("/v1/member")}, FakeService::json(0, {}));
    ASSERT_TRUE(QCoro::waitFor(client.send(get(address("/member")), 5s)).answer);
    ASSERT_TRUE(resetPeakMemory());
    const qint64 before = processMemory("VmRSS");

    auto exchange = client.send(get(QUrl(QStringLiteral("https://127.0.0.1:%1/v1/wallet").arg(peer.port()))), 30s);
    ASSERT_TRUE(QTest::qWaitFor([&peer] { return peer.bytesSent() > 0; }, 5000));
    // The UI thread is busy while the peer goes on offering the answer.
    const qint64 sentBeforeBusy = peer.bytesSent();
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 400 && peer.bytesSent() - sentBeforeBusy < kCap) std::this_thread::sleep_for(5ms);
    EXPECT_LT(peer.bytesSent() - sentBeforeBusy, kCap) << "taken in while nobody read it";

    const HttpExchange result = QCoro::waitFor(std::move(exchange));
    ASSERT_FALSE(result.answer);
    EXPECT_EQ(result.failure.kind, HttpFailure::Kind::TooLarge) << result.failure.message.toStdString();
    EXPECT_GT(peer.bytesSent(), kCap);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer holds freed memory back in its quarantine
    // The answer is held up to the cap before it is refused; beyond that only bounded buffers
    // and the first use of the code on this path.
    const qint64 grown = processMemory("VmHWM") - before;
    EXPECT_LT(grown, kCap + 8 * 1024 * 1024) << grown / 1024 << " KiB";
#endif
}

}  // namespace
}  // namespace qm::test
