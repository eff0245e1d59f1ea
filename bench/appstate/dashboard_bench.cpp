// A cold start with a stored sign-in, up to every piece of data the dashboard shows: how many
// requests reach the service, how many bytes they carry, and whether a shareable read went
// out more than once.
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "bench/service/returning_user.h"
#include "tests/fakes/service/demo_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <map>

namespace {

using namespace qm;

// The landing checks, then what the dashboard loads on its first frame.
QCoro::Task<> startToDashboard(ApiProvider& provider) {
    // These three depend on their order and are awaited one by one, as LandingScreen::getReady
    // does.
    co_await provider.ensureServiceStarted();
    co_await provider.refreshAccount(true);
    co_await provider.ensureGuestAccount();
    // QCoro tasks begin running when called, so all four loads are under way before the first is
    // awaited and their requests can overlap.
    auto shop = provider.loadShop();
    auto servers = provider.loadServers();
    auto count = provider.loadUnreadNoticeCount();
    auto config = provider.getConfig();
    co_await std::move(shop);
    co_await std::move(servers);
    co_await std::move(count);
    co_await std::move(config);
}

// Each entry is method, space, path, the same form in which main builds its route keys; any other
// spelling would never match.
const std::vector<QString> kShareable{QStringLiteral("POST /v1/user"), QStringLiteral("GET /v1/member"),
                                      QStringLiteral("GET /v1/bonus"), QStringLiteral("GET /v1/notices/unread-count"),
                                      QStringLiteral("POST /v1/public/product"), QStringLiteral("GET /v1/public/server")};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::LoopbackService loopback;
    if (!loopback.service.serveHostNames({QStringLiteral("api.alpha.test")})) return 1;
    test::DemoBackend backend(loopback.service);
    auto& account = backend.addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));

    constexpr int kRuns = 10;
    std::vector<double> times;
    std::size_t requests = 0;
    qint64 bytes = 0;
    std::map<QString, int> perRoute;
    for (int run = 0; run < kRuns; ++run) {
        // A new directory and a new token for each run keep it from finding what an earlier run
        // stored.
        QTemporaryDir dir;
        const QString token = backend.signIn(account, QStringLiteral("bench-serial"));
        bench::ReturningUser user(dir.path(), QStringLiteral(R"({"id":"%1","email":"ada@example.test"})").arg(account.id));
        auto& store = user.store;
        auto& transport = user.transport;
        auto& service = user.service;

        // The service's request log grows across runs, so this marks where the run's own entries
        // begin. With 12 requests before and 20 after, entries 12 to 19 belong to this run and 8
        // are added to the total.
        const std::size_t before = loopback.service.requests().size();
        QElapsedTimer timer;
        // The clock starts after the sign-in and the stored user are set up, so neither is part of
        // the measured time.
        timer.start();
        QCoro::waitFor(service.initializeService(*store, std::make_unique<bench::StoredToken>(token)));
        SettingsStore settingsStore(*store, transport);
        // The shared result is passed as a parameter, so the coroutine's frame holds its own copy;
        // a capture would live in the temporary lambda instead.
        QCoro::waitFor([](Shared<void> ready) -> QCoro::Task<> { co_await ready; }(settingsStore.ready()));
        ApiProvider provider(service, transport);
        provider.attachSettings(&settingsStore);
        QCoro::waitFor(startToDashboard(provider));
        // Taken before the checks below so that they are not timed; 1,500,000 ns is recorded as
        // 1.5 ms.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);

        // A start that ended without its data would look fast, so it fails the benchmark instead
        // of entering the times.
        if (!provider.isAuthenticated() || provider.products().empty() || provider.servers().empty() || !provider.membership()) {
            std::printf("run %d: the dashboard data is missing\n", run);
            return 1;
        }
        const auto& recorded = loopback.service.requests();
        std::map<QString, int> thisRun;
        for (std::size_t i = before; i < recorded.size(); ++i) {
            const auto& request = recorded[i];
            ++thisRun[QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path];
            bytes += request.body.size();
            // Each header adds its name, its value and 4 more: a 6-byte name with a 3-byte value
            // adds 13. The method and path are not counted.
            for (const auto& [name, value] : request.headers) bytes += name.size() + value.size() + 4;
        }
        requests += recorded.size() - before;
        // Keeps the highest count of any single run. A route sent once in nine runs and twice in
        // one shows 2, whereas a sum would exceed 1 even without a repeat.
        for (const auto& [route, count] : thisRun) perRoute[route] = std::max(perRoute[route], count);
    }
    std::printf("requests per cold start: %.1f, request bytes per cold start: %.0f\n", double(requests) / kRuns, double(bytes) / kRuns);
    bool repeated = false;
    for (const auto& [route, count] : perRoute) {
        std::printf("  %-32s %d\n", route.toStdString().c_str(), count);
        // Routes outside kShareable are printed but may repeat without failing the benchmark.
        if (count > 1 && std::find(kShareable.begin(), kShareable.end(), route) != kShareable.end()) repeated = true;
    }
    bench::printSummary("cold start to the dashboard's data", times);
    if (repeated) std::printf("a shareable read went out more than once\n");
    // The exit code reflects repeated reads, not speed: slow times alone still return 0.
    return repeated ? 1 : 0;
}
