#pragma once

#include "app/service/api_transport.h"
#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/pooled_http_client.h"
#include "common/clock.h"
#include "tests/fakes/service/api_routes.h"
#include "tests/fakes/service/connect_proxy.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/signposts.h"
#include "tests/fakes/service/test_ca.h"
#include "tests/support/qstring_printer.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qm::test {

inline QString seedOf(const QByteArray& label) { return QString::fromLatin1(label.toBase64()); }

// The service client against the fake service over real TLS: every test host name goes
// through the CONNECT proxy, and time is virtual.
class ServiceFixture : public FakeServiceFixture {
protected:
    static void SetUpTestSuite() {
        auto config = QSslConfiguration::defaultConfiguration();
        trustTestCa(config);
        QSslConfiguration::setDefaultConfiguration(config);
    }

    void SetUp() override {
        Clock::setInstance(&clock);
        proxy.forward(QStringLiteral("*.test"), service);
        QNetworkProxy::setApplicationProxy(proxy.networkProxy());
        store = std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/preferences.sqlite")));
        network = std::make_unique<NetworkManager>(*store, settings());
        network->setConnectivityQuery([]() -> QCoro::Task<std::optional<QList<ConnectionKind>>> {
            co_return QList<ConnectionKind>{ConnectionKind::ethernet};
        });
        transport = std::make_unique<ApiTransport>(*network);
    }

    void TearDown() override {
        FakeServiceFixture::TearDown();
        drain();
        releaseClients();
        transport.reset();
        network.reset();
        PooledHttpClient::dropPooledClient();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        Clock::setInstance(nullptr);
    }

    // Frees what a fixture built over the transport, once the calls a test left in flight
    // have ended, so none of them resumes into a freed client.
    virtual void releaseClients() {}

    virtual DiscoverySettings settings() const {
        DiscoverySettings s;
        s.initialEndpoint = QStringLiteral("https://api.initial.test/v1");
        s.seedHost = {QStringLiteral("api"), QStringLiteral("test")};
        s.builtInSeeds = {seedOf("fb1"), seedOf("fb2"), seedOf("fb3")};
        s.traceBase = QStringLiteral("https://") + site.traceHost;
        s.shortLink = site.shortLink();
        s.shortenerName = QStringLiteral("shortlink");
        s.rawContentBase = QStringLiteral("https://") + site.rawHost;
        s.seedOrg = site.org;
        s.cdnBase = QStringLiteral("https://") + site.cdnHost;
        for (const QString& host : site.mirrorHosts) s.mirrors.append({QStringLiteral("https://") + host, host.section(QLatin1Char('.'), 0, 0)});
        s.wellKnownHost = QStringLiteral("localhost");
        return s;
    }

    // Runs `task` to its end, letting real network I/O happen and moving virtual time on in
    // small steps while it waits. Time moves only while no traffic goes through the proxy, so
    // however slow the build, real exchanges never eat into the limits and grace windows
    // that the tests check.
    template <typename T>
    T drive(QCoro::Task<T> task, Millis step = Millis(250)) {
        bool done = false;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
        auto runner = [](QCoro::Task<T> inner, bool& finished, auto& out) -> QCoro::Task<> {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                out = true;
            } else {
                out = co_await inner;
            }
            finished = true;
        }(std::move(task), done, result);
        for (int i = 0; !done && i < 20'000; ++i) {
            QTest::qWait(3);
            if (!done && proxy.isQuietFor(kQuietWindow)) clock.advance(step);
        }
        EXPECT_TRUE(done) << "the task did not end";
        if constexpr (!std::is_void_v<T>) return std::move(*result);
    }

    // Lets background work (warm-up reads, verifications) finish.
    void drain() {
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(3);
            if (proxy.isQuietFor(kQuietWindow)) clock.advance(Millis(500));
        }
    }

    // Long enough for a client to take in what last came through the proxy; a sanitized build
    // takes many times longer between two reads of a handshake.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr Millis kQuietWindow{150};
#else
    static constexpr Millis kQuietWindow{30};
#endif

    // Waits in real time for the fake to have received `count` requests in all.
    void waitForRequests(std::size_t count) {
        for (int i = 0; i < 500 && service.requests().size() < count; ++i) QTest::qWait(5);
        ASSERT_GE(service.requests().size(), count);
    }

    VirtualClock clock;
    ConnectProxy proxy;
    SignpostSite site;
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<ApiTransport> transport;
};

}  // namespace qm::test
