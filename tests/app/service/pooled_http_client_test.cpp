#include "app/service/pooled_http_client.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_ca.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qm::test
