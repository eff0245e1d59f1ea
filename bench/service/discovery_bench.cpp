// Discovery when the cached and the initial endpoint are dead and the raw-content host is
// blocked: the time to a verified endpoint, against the 2 s grace of the seed-file race.
#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/pooled_http_client.h"
#include "bench/service/bench_support.h"
#include "tests/fakes/service/api_routes.h"
#include "tests/fakes/service/signposts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

int main(int argc, char** argv) {
    using namespace qm;
    QCoreApplication app(argc, argv);
    bench::LoopbackService loopback;
    const test::SignpostSite site;
    QStringList hosts{QStringLiteral("api.cached.test"), QStringLiteral("api.initial.test"), QStringLiteral("api.alpha.test"),
                      site.traceHost, site.shortHost, site.rawHost, site.cdnHost};
    hosts << site.mirrorHosts;
    for (const char* label : {"fb1", "fb2", "fb3"}) hosts << QStringLiteral("api.%1.test").arg(QLatin1String(label));
    if (!loopback.service.serveHostNames(hosts)) return 1;
    test::serveSignposts(loopback.service, site, bench::seedOf("alpha"));
    test::serveKeyCheck(loopback.service, QStringLiteral("api.alpha.test"));
    // Both known endpoints and all three built-in seeds are refused, which leaves "api.alpha.test"
    // as the one API host a run can end on.
    for (const char* host : {"api.cached.test", "api.initial.test", "api.fb1.test", "api.fb2.test", "api.fb3.test"}) {
        loopback.proxy.refuse(QLatin1String(host));
    }
    loopback.proxy.blackhole(site.rawHost);

    DiscoverySettings settings;
    settings.initialEndpoint = QStringLiteral("https://api.initial.test/v1");
    // Seeds carry just the middle label of a host name: "alpha" is stored as "YWxwaGE=", and
    // between these two parts it gives "api.alpha.test".
    settings.seedHost = {QStringLiteral("api"), QStringLiteral("test")};
    settings.builtInSeeds = {bench::seedOf("fb1"), bench::seedOf("fb2"), bench::seedOf("fb3")};
    settings.traceBase = QStringLiteral("https://") + site.traceHost;
    settings.shortLink = site.shortLink();
    settings.shortenerName = QStringLiteral("shortlink");
    settings.rawContentBase = QStringLiteral("https://") + site.rawHost;
    settings.seedOrg = site.org;
    settings.cdnBase = QStringLiteral("https://") + site.cdnHost;
    // The mirror's name is the first label of its host, so "one.example.test" would be called
    // "one".
    for (const QString& host : site.mirrorHosts) settings.mirrors.append({QStringLiteral("https://") + host, host.section(QLatin1Char('.'), 0, 0)});
    settings.wellKnownHost = QStringLiteral("localhost");

    constexpr int kRuns = 5;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        // A new directory and store for each run keep an endpoint found earlier from being the
        // cached one now. The store is declared before the network manager that refers to it, and
        // so is destroyed after it.
        QTemporaryDir dir;
        auto store = std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/p.sqlite")));
        (void)QCoro::waitFor(store->setString(QStringLiteral("tarbeck.quillmoor.v1.api_endpoint_encoded"), bench::seedOf("cached")));
        NetworkManager network(*store, settings);
        // A fixed answer makes the result independent of the network state of the machine.
        network.setConnectivityQuery([]() -> QCoro::Task<std::optional<QList<ConnectionKind>>> {
            co_return QList<ConnectionKind>{ConnectionKind::ethernet};
        });
        // Connections left from the run before would save this one its handshakes and make the
        // later times too short.
        PooledHttpClient::dropPooledClient();
        // Initialisation is finished before the clock starts, so the figure covers runDiscovery()
        // alone.
        QCoro::waitFor(network.initialize());
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(network.runDiscovery());
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // Any other endpoint, including the dead cached one, ends the benchmark with an error, so
        // a printed summary means that all five runs succeeded.
        if (network.endpoint() != QStringLiteral("https://api.alpha.test/v1")) {
            std::printf("run %d: no verified endpoint\n", run);
            return 1;
        }
        times.push_back(elapsed);
    }
    bench::printSummary("discovery to a verified endpoint (grace 2000 ms, target 2300 ms)", times);
    return 0;
}
