/*
 * Runs the whole discovery process against a local service and a proxy that can forward, refuse or
 * swallow each host. A test first sets the stored state, the signpost answers and the hosts that
 * are reachable, then drives a run to its end and checks the chosen endpoint, the recorded
 * failure, the saved values and the log. Signposts are the trace page, the short link and the
 * sources of the seed file. Candidate endpoints start out blocked, so a test names each one that
 * may win.
 */
#include "tests/app/service/service_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Put before every stored key the tests read or write. It has to match the prefix used by the code
// under test, or seeded values would go unnoticed.
const QString kStorePrefix = QStringLiteral("tarbeck.quillmoor.v1.");

// Discovery past the first app opens, so every run walks the signposts.
class DiscoveryTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // 30 is beyond the range in which the initial endpoint is tried first. The tests for that
        // range overwrite the count with a lower number.
        ASSERT_TRUE(drive(store->setInt(kStorePrefix + QStringLiteral("app_open_count"), 30)));
        QStringList hosts;
        for (const char* label : {"alpha", "beta", "fb1", "fb2", "fb3", "initial", "pool"}) hosts << QStringLiteral("api.%1.test").arg(QLatin1String(label));
        // Certificate checks refuse a wildcard directly under a top-level domain, so each
        // signpost host is named.
        hosts << site.traceHost << site.shortHost << site.rawHost << site.cdnHost << site.mirrorHosts;
        ASSERT_TRUE(service.serveHostNames(hosts));
        // Candidate endpoints are dead unless a test makes them live.
        for (const QString& host : hosts) {
            // Only the api. hosts are refused. The signposts keep their normal route until a test
            // blocks them.
            if (host.startsWith(QLatin1String("api."))) block(host);
        }
    }

    // Lifts the block from SetUp and gives the host a valid reply to the key check, which it needs
    // to be accepted as an endpoint.
    void live(const QString& host) {
        proxy.forward(host, service);
        serveKeyCheck(service, host);
    }

    void block(const QString& host) { proxy.refuse(host); }
    bool logged(const QString& line) const {
        // Compares only the end of each entry, so whatever precedes the text does not matter, but
        // the text must run to the end of the line.
        return std::any_of(network->log().begin(), network->log().end(), [&](const QString& l) { return l.endsWith(line); });
    }
    // Counts what reached the service. A host refused at the proxy also gives 0, so a zero proves
    // restraint only for a host that was reachable.
    std::size_t requestsToHost(const QString& host) const {
        return std::count_if(service.requests().begin(), service.requests().end(), [&](const auto& r) { return r.host == host; });
    }
};

// One network situation and its outcome. An empty endpoint means the run must end offline, and an
// absent reason means no failure may be recorded.
struct BlockCase {
    const char* name;
    QStringList blocked;
    QStringList liveEndpoints;
    std::optional<DiscoveryFailureReason> reason;
    const char* endpoint;
};

class DiscoveryBlockTest : public DiscoveryTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(DiscoveryBlockTest, DiagnosesTheFirstBlockedSignpost) {
    const auto& c = GetParam();
    // Every case serves the same two seeds, so the outcome depends only on which hosts are live or
    // blocked.
    serveSignposts(service, site, seedOf("alpha") + QLatin1Char('\n') + seedOf("beta"));
    for (const QString& host : c.liveEndpoints) live(host);
    for (const QString& host : c.blocked) block(host);

    drive(network->runDiscovery());

    EXPECT_EQ(network->endpoint().value_or(QString()), QString::fromUtf8(c.endpoint));
    EXPECT_EQ(network->offline(), QString::fromUtf8(c.endpoint).isEmpty());
    EXPECT_EQ(network->lastFailure().has_value(), c.reason.has_value());
    // The expectation above does not stop the test, so both values are checked again before they
    // are dereferenced.
    if (c.reason && network->lastFailure()) {
        EXPECT_EQ(network->lastFailure()->reason, *c.reason) << toString(*network->lastFailure()).toStdString();
    }
    EXPECT_FALSE(network->discovering());
    EXPECT_TRUE(logged(QStringLiteral("========== Discovery Process Ended ==========")));
}

const QStringList kMirrors{QStringLiteral("m1.test"), QStringLiteral("m2.test"), QStringLiteral("m3.test"), QStringLiteral("m4.test"),
                           QStringLiteral("m5.test")};
// Built from the list above it. Globals in one file are initialised from top to bottom, so these
// three definitions must keep their order.
const QStringList kAllSeedSources = QStringList{QStringLiteral("raw.test"), QStringLiteral("cdn.test")} + kMirrors;
const QStringList kAllSignposts = QStringList{QStringLiteral("trace.test"), QStringLiteral("short.test")} + kAllSeedSources;

// With several signposts blocked the earliest one in the sequence is named, so trace plus
// shortener reports the trace page. Signposts that all answer while no candidate does give
// serverUnreachable. Wherever a candidate verifies, the case expects no failure, even with every
// signpost blocked and only the second fallback, fb2, alive.
INSTANTIATE_TEST_SUITE_P(Signposts, DiscoveryBlockTest,
    testing::Values(
        BlockCase{"nothing_blocked", {}, {QStringLiteral("api.beta.test")}, std::nullopt, "https://api.beta.test/v1"},
        BlockCase{"nothing_verifies", {}, {}, DiscoveryFailureReason::serverUnreachable, ""},
        BlockCase{"trace_blocked", {QStringLiteral("trace.test")}, {}, DiscoveryFailureReason::cloudflareBlocked, ""},
        BlockCase{"shortener_blocked", {QStringLiteral("short.test")}, {}, DiscoveryFailureReason::bitlyBlocked, ""},
        BlockCase{"seed_sources_blocked", kAllSeedSources, {}, DiscoveryFailureReason::githubBlocked, ""},
        BlockCase{"trace_and_shortener", {QStringLiteral("trace.test"), QStringLiteral("short.test")}, {},
                  DiscoveryFailureReason::cloudflareBlocked, ""},
        BlockCase{"signposts_blocked_seed_still_verifies", {QStringLiteral("trace.test"), QStringLiteral("short.test")},
                  {QStringLiteral("api.alpha.test")}, std::nullopt, "https://api.alpha.test/v1"},
        BlockCase{"raw_blocked_cdn_serves", {QStringLiteral("raw.test")}, {QStringLiteral("api.alpha.test")}, std::nullopt,
                  "https://api.alpha.test/v1"},
        BlockCase{"all_blocked_fallback_verifies", kAllSignposts, {QStringLiteral("api.fb2.test")}, std::nullopt,
                  "https://api.fb2.test/v1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both candidates are live, so the order of trying decides, not reachability.
TEST_F(DiscoveryTest, EarliestListedCandidateWinsAndIsSaved) {
    serveSignposts(service, site, seedOf("alpha") + QLatin1Char('\n') + seedOf("beta"));
    live(QStringLiteral("api.alpha.test"));
    live(QStringLiteral("api.beta.test"));
    drive(network->runDiscovery());
    // The file's last line is tried first.
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.beta.test/v1"));
    // The winner is saved in its encoded seed form, not as a readable address.
    EXPECT_EQ(store->getString(kStorePrefix + QStringLiteral("api_endpoint_encoded")), seedOf("beta"));
    // The whole file body is kept, including the seed that was not used, as a pool for later runs.
    EXPECT_EQ(store->getString(kStorePrefix + QStringLiteral("seed_pool_cache")), seedOf("alpha") + QLatin1Char('\n') + seedOf("beta"));
    for (const char* line : {"[Step 1/7] SUCCESS - Network type: Ethernet", "[Step 3/7] SUCCESS - Location: DE (FRA)",
                             "[Step 4/7] Parsed - Org: quillmoor-seeds, Repo: assets, Branch: master, File: api/endpoint.txt",
                             "[Step 5/7] SUCCESS via [GitHub Raw (shortlink)]", "========== Discovery Complete (Primary) =========="}) {
        // The complete log is printed on failure, because a missing line is hard to explain
        // without its neighbours.
        EXPECT_TRUE(logged(QString::fromUtf8(line))) << line << "\n" << network->log().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DiscoveryTest, SeedThatTriesToChangeTheHostIsRejected) {
    // Put in the place where "alpha" stands in api.alpha.test, this text would make the host
    // api.evil.example and push the remainder into the query. It goes on the last line, so it is
    // tried before the good seed.
    const QString hostile = seedOf("evil.example/v1?x=");
    serveSignposts(service, site, seedOf("alpha") + QLatin1Char('\n') + hostile);
    live(QStringLiteral("api.alpha.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
    EXPECT_TRUE(logged(QStringLiteral("[Step 6/7] Skipping undecodable seed")));
    // Together with the loop below this shows that the name was neither asked of the proxy nor
    // seen by the service.
    EXPECT_TRUE(proxy.unknownHosts().isEmpty());
    for (const auto& request : service.requests()) EXPECT_FALSE(request.host.contains(QLatin1String("evil")));
}

TEST_F(DiscoveryTest, ShortLinkToAPlainAddressIsNotFollowed) {
    serveSignposts(service, site, seedOf("alpha"));
    // Replaces the good short link with a redirect to an http address in a different repository.
    // The run then has to use its compiled-in file location, as the label in the log line checked
    // below shows.
    service.on(Route{"GET", site.shortPath, site.shortHost},
               Answer{.status = 301, .headers = {{"Location", "http://raw.test/other/assets/master/api/endpoint.txt"}}});
    live(QStringLiteral("api.alpha.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
    EXPECT_TRUE(logged(QStringLiteral("[Step 5/7] SUCCESS via [GitHub Raw (compiled-in)]")));
    EXPECT_EQ(network->lastFailure()->reason, DiscoveryFailureReason::bitlyBlocked);
}

// The trace page and the seed sources once followed a redirect to any https host.
TEST_F(DiscoveryTest, SignpostsFollowNoRedirectToAnotherOrigin) {
    const QString elsewhere = QStringLiteral("elsewhere.test");
    ASSERT_TRUE(service.serveHostNames({elsewhere}));
    serveSignposts(service, site, seedOf("alpha"));
    const QString seedFile = seedOf("beta");
    // Both redirect targets hold usable content that differs from the real one. Following them
    // would give the location NL (AMS) and the seed for beta.
    for (const auto& [host, path, body] : {std::tuple{site.traceHost, QStringLiteral("/cdn-cgi/trace"), QStringLiteral("loc=NL\ncolo=AMS\n")},
                                           std::tuple{site.rawHost, site.seedFilePath(), seedFile}}) {
        const QByteArray target = (QStringLiteral("https://") + elsewhere + path).toUtf8();
        service.on(Route{"GET", path, host}, Answer{.status = 302, .headers = {{"Location", target}}});
        service.on(Route{"GET", path, elsewhere}, Answer{.body = body.toUtf8(), .headers = {{"Content-Type", "text/plain"}}});
    }
    live(QStringLiteral("api.alpha.test"));
    // Beta is live on purpose: had its seed been read, it could have won, so ending on alpha shows
    // that the redirected file was not used.
    live(QStringLiteral("api.beta.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(requestsToHost(elsewhere), 0u);
    EXPECT_TRUE(logged(QStringLiteral("[Step 3/7] FAILED - Could not reach Cloudflare")));
    // The redirect status is handled like any failed download, and the next source is tried.
    EXPECT_TRUE(logged(QStringLiteral("[Step 5/7] FAILED [GitHub Raw (shortlink)] - Status: 302")));
    EXPECT_TRUE(logged(QStringLiteral("[Step 5/7] SUCCESS via [jsDelivr]")));
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
}

TEST_F(DiscoveryTest, MirrorContentIsUsedButNotKept) {
    serveSignposts(service, site, seedOf("alpha"));
    // Leaves only the mirrors as a source of the seed file.
    for (const QString& host : QStringList{QStringLiteral("raw.test"), QStringLiteral("cdn.test")}) block(host);
    live(QStringLiteral("api.alpha.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
    // A mirror's body may supply an endpoint for this run, but saving it would let it feed later
    // runs too.
    EXPECT_FALSE(store->contains(kStorePrefix + QStringLiteral("seed_pool_cache")));
    EXPECT_TRUE(logged(QStringLiteral("[Seed pool] Third-party mirror body - used for this run only")));
}

TEST_F(DiscoveryTest, PersistedPoolIsTheLastResort) {
    // The pool holds a seed that no signpost or fallback offers, so reaching this host proves
    // where it came from.
    ASSERT_TRUE(drive(store->setString(kStorePrefix + QStringLiteral("seed_pool_cache"), seedOf("pool"))));
    for (const QString& host : kAllSignposts) block(host);
    live(QStringLiteral("api.pool.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.pool.test/v1"));
    EXPECT_TRUE(logged(QStringLiteral("========== Discovery Complete (Persisted pool) ==========")));
}

TEST_F(DiscoveryTest, CachedEndpointAnswersFirstWithOneRequest) {
    ASSERT_TRUE(drive(store->setString(kStorePrefix + QStringLiteral("api_endpoint_encoded"), seedOf("alpha"))));
    live(QStringLiteral("api.alpha.test"));
    // Has to come before the run, as in the app's start: it loads the saved endpoint that the run
    // then tries first.
    drive(network->initialize());
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
    // The one request is the check of the cached endpoint, so no signpost was visited.
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_TRUE(logged(QStringLiteral("========== Discovery Complete (Cached endpoint first) ==========")));
    EXPECT_EQ(store->getInt(kStorePrefix + QStringLiteral("app_open_count")), 31);
}

TEST_F(DiscoveryTest, NoNetworkKeepsTheCachedEndpoint) {
    ASSERT_TRUE(drive(store->setString(kStorePrefix + QStringLiteral("api_endpoint_encoded"), seedOf("alpha"))));
    network->setConnectivityQuery([]() -> QCoro::Task<std::optional<QList<ConnectionKind>>> {
        // An entry of none outweighs the wifi beside it, so the run takes the device to be without
        // a network.
        co_return QList<ConnectionKind>{ConnectionKind::wifi, ConnectionKind::none};
    });
    drive(network->initialize());
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
    // Having an endpoint does not mean being online. The saved one stays in place for when the
    // network returns.
    EXPECT_TRUE(network->offline());
    EXPECT_EQ(network->lastFailure()->reason, DiscoveryFailureReason::noNetwork);
}

TEST_F(DiscoveryTest, InitialEndpointDuringTheFirstOpens) {
    // The run counts itself, so 18 becomes 19, which is still within the early opens.
    ASSERT_TRUE(drive(store->setInt(kStorePrefix + QStringLiteral("app_open_count"), 18)));
    live(QStringLiteral("api.initial.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.initial.test/v1"));
    // The initial endpoint comes from the settings and is not saved as a discovered one.
    EXPECT_FALSE(store->contains(kStorePrefix + QStringLiteral("api_endpoint_encoded")));
    EXPECT_EQ(requestsToHost(site.traceHost), 0u);

    // A second run in the same process counts no open and drops the pooled connections.
    block(QStringLiteral("api.initial.test"));
    for (const QString& host : kAllSignposts) block(host);
    drive(network->runDiscovery());
    // Still 19 after the second run, because opens are counted once per process.
    EXPECT_EQ(store->getInt(kStorePrefix + QStringLiteral("app_open_count")), 19);
    EXPECT_TRUE(logged(QStringLiteral("Re-run of discovery in a live process - dropping pooled connections")));
}

// Runs the same fixture with the initial endpoint replaced by the case's address, leaving the
// other settings alone.
class InitialEndpointCheckTest : public DiscoveryTest, public testing::WithParamInterface<const char*> {
protected:
    DiscoverySettings settings() const override {
        auto s = DiscoveryTest::settings();
        s.initialEndpoint = QString::fromLatin1(GetParam());
        return s;
    }
};

// The initial endpoint was used as it stood, without the checks every other endpoint passes.
TEST_P(InitialEndpointCheckTest, IsNeverAskedWhenItFailsTheEndpointChecks) {
    // A count this low would normally send the run to the initial endpoint first.
    ASSERT_TRUE(drive(store->setInt(kStorePrefix + QStringLiteral("app_open_count"), 3)));
    serveSignposts(service, site, seedOf("alpha"));
    live(QStringLiteral("api.alpha.test"));
    // The host is reachable, so zero requests can only come from the address being refused and not
    // from a block.
    live(QStringLiteral("api.initial.test"));
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.alpha.test/v1"));
    EXPECT_EQ(requestsToHost(QStringLiteral("api.initial.test")), 0u);
}

// Plain http, a query and user info, three of the forms that endpoint validation refuses.
INSTANTIATE_TEST_SUITE_P(Bases, InitialEndpointCheckTest,
                         testing::Values("http://api.initial.test/v1", "https://api.initial.test/v1?x=", "https://me@api.initial.test/v1"));

TEST_F(DiscoveryTest, BlackholedSignpostsEndWithinTheirLimits) {
    // Unlike a refused connection, a swallowed one gives no quick error, so each attempt lasts
    // until its own time limit.
    for (const QString& host : kAllSignposts) proxy.blackhole(host);
    live(QStringLiteral("api.fb1.test"));
    const Millis start = clock.monotonic();
    drive(network->runDiscovery());
    EXPECT_EQ(network->endpoint(), QStringLiteral("https://api.fb1.test/v1"));
    // The bound covers the entire run, including the step to the fallback endpoint after every
    // signpost has timed out.
    EXPECT_LE(clock.monotonic() - start, 35s);
}

TEST_F(DiscoveryTest, SecondRunWhileRunningReturnsAtOnce) {
    serveSignposts(service, site, seedOf("alpha"));
    // Keeps the first run waiting at the trace page, so the second call is certain to overlap it.
    proxy.blackhole(site.traceHost);
    auto first = network->runDiscovery();
    // Lets the event loop turn so that the first run gets under way before the second call.
    QTest::qWait(20);
    drive(network->runDiscovery());
    // Still true after the second call has returned, so that call neither waited for the first run
    // nor reset its state.
    EXPECT_TRUE(network->discovering());
    EXPECT_TRUE(logged(QStringLiteral("Discovery already in progress, skipping")));
    // The first run is finished here, because it uses members of the fixture and must not outlive
    // them.
    drive(std::move(first));
}

}  // namespace
}  // namespace qm::test
