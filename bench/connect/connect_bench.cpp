// Time from App's "startTlx" to the "STARTED" status event through the host's bridge, netextd
// and the real packetry with libveltrax; median of several starts, each stopped after. The
// first start also creates the configuration and activates the extension, and is shown apart.
//
//   connect_bench [runs]
#include "e2e_connect/connect_environment.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    qm::test::ConnectEnvironment environment;
    qm::TunnelStatus last = qm::TunnelStatus::unknown;
    QObject::connect(environment.app.get(), &qm::CoreChannelClient::statusEvent, [&](qm::TunnelStatus status) { last = status; });
    const QString config = qm::test::ConnectEnvironment::encodedConfig();

    double first = 0;
    std::vector<double> samples;
    for (int i = 0; i <= runs; ++i) {
        const auto started = std::chrono::steady_clock::now();
        if (!QCoro::waitFor(environment.app->startTlx(config))) {
            std::fprintf(stderr, "startTlx was refused\n");
            return 1;
        }
        if (!QTest::qWaitFor([&] { return last == qm::TunnelStatus::started; }, 10'000)) {
            std::fprintf(stderr, "the tunnel did not start\n");
            return 1;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (i == 0) first = ms;
        else samples.push_back(ms);
        QCoro::waitFor(environment.app->stopTlx());
        if (!QTest::qWaitFor([&] { return last == qm::TunnelStatus::stopped; }, 10'000)) {
            std::fprintf(stderr, "the tunnel did not stop\n");
            return 1;
        }
    }
    std::sort(samples.begin(), samples.end());
    std::printf("startTlx to STARTED through host, netextd and packetry with libveltrax, median of %d runs\n", runs);
    std::printf("  median %7.1f ms   min %7.1f ms   max %7.1f ms   (target < 150 ms)\n", samples[samples.size() / 2], samples.front(),
                samples.back());
    std::printf("  first start (configuration created, extension activated) %7.1f ms\n", first);
    return 0;
}
