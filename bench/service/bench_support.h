/*
 * Gives the service benchmarks their loopback network and a common way to report times. Making a
 * LoopbackService changes the TLS defaults and the proxy of the whole process, so it has to come
 * before the clients that rely on them and outlive their requests.
 */
#pragma once

#include "tests/fakes/service/connect_proxy.h"
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/test_ca.h"

#include <QNetworkProxy>
#include <QSslConfiguration>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qm::bench {

// The fake service over real TLS on loopback, every "*.test" name routed through the proxy.
struct LoopbackService {
    LoopbackService() {
        auto config = QSslConfiguration::defaultConfiguration();
        test::trustTestCa(config);
        QSslConfiguration::setDefaultConfiguration(config);
        proxy.forward(QStringLiteral("*.test"), service);
        QNetworkProxy::setApplicationProxy(proxy.networkProxy());
    }

    test::FakeService service;
    test::ConnectProxy proxy;
};

inline QString seedOf(const QByteArray& label) { return QString::fromLatin1(label.toBase64()); }

// Needs at least one value. With 5 values the median is index 2, the true middle.
inline void printSummary(const char* what, std::vector<double> millis) {
    std::sort(millis.begin(), millis.end());
    std::printf("%s: runs %zu, median %.1f ms, min %.1f ms, max %.1f ms\n", what, millis.size(), millis[millis.size() / 2],
                millis.front(), millis.back());
}

}  // namespace qm::bench
