// A start-up with a healthy cached endpoint and a stored sign-in: how many requests reach the
// service before the signed-in data is available, and how long that takes.
#include "app/service/api_service.h"
#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/pooled_http_client.h"
#include "bench/service/bench_support.h"
#include "tests/fakes/service/api_routes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

using namespace qm;

class NoSecrets final : public SecretStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(QStringLiteral("tok")); }
    QCoro::Task<Result<void>> write(QString, QString) override { co_return Result<void>(); }
    QCoro::Task<Result<void>> remove(QString) override { co_return Result<void>(); }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::LoopbackService loopback;
    if (!loopback.service.serveHostNames({QStringLiteral("api.alpha.test")})) return 1;
    test::serveBootstrap(loopback.service);

    constexpr int kRuns = 20;
    std::vector<double> times;
    std::size_t maxRequests = 0;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir dir;
        auto store = std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/p.sqlite")));
        const QString prefix = QStringLiteral("tarbeck.quillmoor.v1.");
        (void)QCoro::waitFor(store->setInt(prefix + QStringLiteral("app_open_count"), 30));
        (void)QCoro::waitFor(store->setString(prefix + QStringLiteral("api_endpoint_encoded"), bench::seedOf("alpha")));
        (void)QCoro::waitFor(store->setString(prefix + QStringLiteral("current_user"), QStringLiteral(R"({"id":"7","email":"a@b.test"})")));
        DiscoverySettings settings;
        settings.seedHost = {QStringLiteral("api"), QStringLiteral("test")};
        NetworkManager network(*store, settings);
        ApiTransport transport(network);
        ApiService service(transport);
        PooledHttpClient::dropPooledClient();  // every run pays its own TLS handshake

        const std::size_t before = loopback.service.requests().size();
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(service.initializeService(*store, std::make_unique<NoSecrets>()));
        QCoro::waitFor(service.ensureStarted());
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        const bool signedIn = service.currentUser().has_value() && transport.lookupShared(QStringLiteral("GET /member"));
        if (!signedIn) {
            std::printf("run %d: the signed-in data is missing\n", run);
            return 1;
        }
        maxRequests = std::max(maxRequests, loopback.service.requests().size() - before);
        times.push_back(elapsed);
    }
    std::printf("requests before signed-in data (max over runs): %zu\n", maxRequests);
    bench::printSummary("start-up with a healthy cached endpoint", times);
    return maxRequests == 1 ? 0 : 1;
}
