// A start-up with a healthy cached endpoint and a stored sign-in: how many requests reach the
// service before the signed-in data is available, and how long that takes.
#include "bench/service/returning_user.h"
#include "tests/fakes/service/api_routes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

using namespace qm;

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
        // The store is filled while this object is being made, outside the measured time.
        bench::ReturningUser user(dir.path(), QStringLiteral(R"({"id":"7","email":"a@b.test"})"));
        auto& service = user.service;

        // The service is shared by all runs and its request list keeps growing, so each run counts
        // from its own starting size.
        const std::size_t before = loopback.service.requests().size();
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(service.initializeService(*user.store, std::make_unique<bench::StoredToken>(QStringLiteral("tok"))));
        QCoro::waitFor(service.ensureStarted());
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // Both are required: the stored user alone could be there without any request, while the
        // shared "GET /member" answer shows that the service's data has arrived.
        const bool signedIn = service.currentUser().has_value() && user.transport.lookupShared(QStringLiteral("GET /member"));
        if (!signedIn) {
            std::printf("run %d: the signed-in data is missing\n", run);
            return 1;
        }
        // The worst run counts, so a single extra request in one of the 20 is not hidden.
        maxRequests = std::max(maxRequests, loopback.service.requests().size() - before);
        times.push_back(elapsed);
    }
    std::printf("requests before signed-in data (max over runs): %zu\n", maxRequests);
    bench::printSummary("start-up with a healthy cached endpoint", times);
    // Exactly one request is the pass condition; none at all fails as well.
    return maxRequests == 1 ? 0 : 1;
}
