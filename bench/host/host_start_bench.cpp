// Time from App's "startTlx" to the "STARTED" status event, through the host's bridge, netextd
// and the test provider in its own process; median of several starts (each stopped after).
//
//   host_start_bench [runs]
#include "e2e_host/host_bridge_environment.h"

#include <QApplication>
#include <QCoroTask>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    qm::test::HostBrokerEnvironment environment;
    environment.hostStart();
    QString last;
    environment.listen([&](const QString& status) { last = status; });

    std::vector<double> samples;
    for (int i = 0; i <= runs; ++i) {  // the first start creates the configuration and is not counted
        const auto started = std::chrono::steady_clock::now();
        auto answer = environment.core->invokeMethod(QStringLiteral("startTlx"), qm::toolkit::Value::Map{{"config", "{}"}});
        if (!QTest::qWaitFor([&] { return last == QLatin1String("STARTED"); }, 10'000)) {
            std::fprintf(stderr, "the tunnel did not start\n");
            return 1;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (i > 0) samples.push_back(ms);
        QCoro::waitFor(environment.core->invokeMethod(QStringLiteral("stopTlx")));
        if (!QTest::qWaitFor([&] { return last == QLatin1String("STOPPED"); }, 10'000)) return 1;
    }
    std::sort(samples.begin(), samples.end());
    std::printf("startTlx to STARTED through host, broker and test provider, median of %d runs\n", runs);
    std::printf("  median %7.1f ms   min %7.1f ms   max %7.1f ms   (target < 100 ms)\n", samples[samples.size() / 2], samples.front(),
                samples.back());
    return 0;
}
