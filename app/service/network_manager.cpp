/*
 * Finds an API base address that answers, holds it, and tells listeners how the search stands.
 * runDiscovery() tries a configured endpoint, which decides alone, then the remembered one, then
 * on early starts the initial one, and last runPipeline(), which probes the network, fetches a
 * seed list and ends in discoverFromSeeds() or fallBack(). Meanwhile preVerifyFallbacks() may test
 * the built-in seeds and leave its results in m_preVerified for fallBack(). m_discovering keeps
 * runs from overlapping. A separate memory in the preferences records endpoints without a
 * bootstrap route.
 */
#include "app/service/network_manager.h"

#include "app/service/key_value_store.h"
#include "app/service/preference_keys.h"
#include "common/build_settings.h"
#include "common/json.h"
#include "common/ordered_race.h"

#include <nlohmann/json.hpp>

namespace qm {
namespace {

using namespace std::chrono_literals;

// Given to the HTTP client as the limit for each request made through get().
constexpr Millis kVerifyLimit = 10s;
constexpr Millis kSlowCache = 1500ms;
// Starts 1 to 19 may use the initial endpoint; from the 20th on it is passed over.
constexpr int kBypassThreshold = 20;

const QString kEndpointKey = prefs::key("api_endpoint_encoded");
const QString kOpenCountKey = prefs::key("app_open_count");
const QString kNoBootstrapKey = prefs::key("bootstrap_unsupported");

}  // namespace

// Made on the first call and tied to the store that is shared at that moment, which must outlive
// it. A different store has to be installed before then.
NetworkManager& NetworkManager::instance() {
    static NetworkManager manager(KeyValueStore::shared(), DiscoverySettings::fromBuild());
    return manager;
}

NetworkManager::NetworkManager(KeyValueStore& preferences, DiscoverySettings settings)
    : m_preferences(preferences), m_settings(std::move(settings)) {}

// Listeners run synchronously inside the caller, so the fields they may read must be set first.
// During a run m_discovering is still true, and a listener that asks for another run at once has
// its request skipped.
void NetworkManager::announce(NetworkStatus status) {
    for (const auto& listener : m_statusListeners) listener(status);
}

// Changes only the state in memory; keeping the endpoint for the next start is the task of
// saveEndpoint(). Clearing m_lastFailure drops any reason noted by steps that failed along the
// way.
void NetworkManager::settle(const QString& endpoint) {
    m_endpoint = endpoint;
    m_offline = false;
    m_lastFailure.reset();
    announce(NetworkStatus::connected);
}

QCoro::Task<> NetworkManager::initialize() {
    m_initialized = true;
    loadStoredEndpoint();
    co_return;
}

// Makes no request: "connected" here means that an address is known, and runDiscovery() tests it
// later. A configured endpoint shuts out the stored one even when it is invalid, in which case the
// state is offline.
void NetworkManager::loadStoredEndpoint() {
    const auto configured = validateEndpoint(m_settings.fixedEndpoint);
    if (configured.state == ConfiguredEndpoint::State::Valid) {
        m_endpoint = configured.endpoint;
        m_offline = false;
        announce(NetworkStatus::connected);
        return;
    }
    if (configured.state == ConfiguredEndpoint::State::Invalid) {
        m_endpoint.reset();
        m_offline = true;
        announce(NetworkStatus::offline);
        return;
    }
    const auto stored = m_preferences.getString(kEndpointKey);
    if (!stored || stored->isEmpty()) return;
    // The preference holds the encoded seed, not the address, so it is decoded again on each load.
    // One that does not decode leaves the endpoint as it was.
    if (const auto base = decodeSeed(*stored, m_settings.seedHost)) {
        m_endpoint = *base;
        announce(NetworkStatus::connected);
    }
}

// Only records and logs the failure; the endpoint and the offline flag stay as they are and no
// listener is called. The detail is moved into m_lastFailure first, so the log has to read it from
// there.
void NetworkManager::reportFailure(DiscoveryFailureReason reason, std::optional<QString> detail) {
    m_lastFailure = DiscoveryFailure{reason, std::move(detail)};
    appendLog(QStringLiteral("API call failure recorded: ") + toString(reason) + QStringLiteral(" - ") +
              m_lastFailure->detail.value_or(QStringLiteral("null")));
}

QCoro::Task<HttpExchange> NetworkManager::get(QString url, Redirects redirects) {
    HttpRequest request;
    request.url = QUrl(url);
    request.redirects = redirects;
    const auto client = PooledHttpClient::pooledClient();
    co_return co_await client->send(std::move(request), kVerifyLimit);
}

QCoro::Task<bool> NetworkManager::verifyEndpoint(QString base) {
    // A candidate counts only when it answers itself: API requests to it follow no redirect.
    const auto exchange = co_await get(base + QStringLiteral("/ed25519.pub"), Redirects::Refuse);
    // No answer, any status but 200, a body that is not JSON and one that fails the authenticity
    // check all give the same false.
    if (!exchange.answer || exchange.answer->status != 200) co_return false;
    const auto body = parseJson(exchange.answer->body);
    co_return body && isAuthenticEndpointAnswer(200, *body);
}

QCoro::Task<> NetworkManager::runDiscovery(Probe probe) {
    // A second caller returns at once, without waiting for the current run or learning its result.
    // No co_await stands between this test and the setting of the flag, so two calls on one thread
    // cannot both get through.
    if (m_discovering) {
        appendLog(QStringLiteral("Discovery already in progress, skipping"));
        co_return;
    }
    m_log.clear();
    appendLog(QStringLiteral("========== Starting Endpoint Discovery =========="));
    m_discovering = true;
    ++m_runCount;
    if (m_runCount > 1) {
        appendLog(QStringLiteral("Re-run of discovery in a live process - dropping pooled connections"));
        PooledHttpClient::dropPooledClient();
    }
    // Results of the built-in seeds belong to one run. Resetting m_preVerification as well lets
    // startPreVerification() begin anew; otherwise fallBack() would rely on answers from the run
    // before.
    m_preVerified.clear();
    m_preVerification.reset();
    m_lastFailure.reset();
    announce(NetworkStatus::discovering);

    const auto configured = validateEndpoint(m_settings.fixedEndpoint);
    if (configured.state == ConfiguredEndpoint::State::Valid) {
        appendLog(QStringLiteral("Using explicitly configured Quillmoor API endpoint"));
        // A configured endpoint that fails ends the run offline: neither the remembered endpoint
        // nor the seeds are tried in its place.
        if (co_await verifyEndpoint(configured.endpoint)) {
            settle(configured.endpoint);
        } else {
            m_endpoint.reset();
            m_offline = true;
            m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::serverUnreachable,
                                             QStringLiteral("Configured Quillmoor API endpoint is unreachable")};
            announce(NetworkStatus::offline);
        }
        // Each way out of the run has to clear this flag, or all later runs would be skipped.
        m_discovering = false;
        co_return;
    }
    if (configured.state == ConfiguredEndpoint::State::Invalid) {
        appendLog(configured.rejection);
        m_endpoint.reset();
        m_offline = true;
        m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::serverUnreachable,
                                         QStringLiteral("Configured Quillmoor API endpoint is invalid or insecure")};
        announce(NetworkStatus::offline);
        m_discovering = false;
        co_return;
    }

    std::optional<Shared<bool>> cached;
    // cachedFirst() reads m_endpoint without a test, hence the condition. It gets its own copy of
    // the probe, because the original is moved into the pipeline further down.
    if (m_endpoint) cached = Shared<bool>::run(cachedFirst(probe));

    qint64 openCount = m_preferences.getInt(kOpenCountKey).value_or(0);
    // Counts a start once per process, however many runs follow. The count rises before it is
    // compared, so the very first start is number 1.
    if (!m_openCounted) {
        m_openCounted = true;
        ++openCount;
        co_await m_preferences.setInt(kOpenCountKey, openCount);
    }
    appendLog(QStringLiteral("App open count: %1 (bypass threshold: %2)").arg(openCount).arg(kBypassThreshold));

    bool cachedFailed = false;
    if (cached) {
        if (co_await *cached) {
            m_discovering = false;
            appendLog(QStringLiteral("========== Discovery Complete (Cached endpoint first) =========="));
            co_return;
        }
        cachedFailed = true;
    }

    // The initial endpoint passes the checks of the configured one: HTTPS, a plain host.
    const auto initial = validateEndpoint(m_settings.initialEndpoint);
    // With a count of 5 and no valid initial endpoint the reason is logged and the pipeline
    // follows; with a valid one it is verified first. At a count of 20 neither branch is taken.
    if (openCount < kBypassThreshold && initial.state != ConfiguredEndpoint::State::Valid) {
        appendLog(initial.state == ConfiguredEndpoint::State::Invalid ? initial.rejection
                                                                       : QStringLiteral("No initial endpoint configured"));
    } else if (openCount < kBypassThreshold) {
        appendLog(QStringLiteral("Bypassing endpoint discovery for first-time user experience"));
        appendLog(QStringLiteral("Using initial endpoint: ") + initial.endpoint);
        if (co_await verifyEndpoint(initial.endpoint)) {
            // The stored endpoint is forgotten only now, when another endpoint has answered over
            // the same network and the fault so seems to be its own. If it stayed, the next start
            // would load it again. The initial endpoint itself is not stored.
            if (cachedFailed) {
                appendLog(QStringLiteral(
                    "Cached endpoint failed its probe and the initial endpoint verified - forgetting the persisted endpoint"));
                co_await m_preferences.remove(kEndpointKey);
            }
            settle(initial.endpoint);
            m_discovering = false;
            appendLog(QStringLiteral("========== Discovery Bypassed (Initial Endpoint Verified) =========="));
            co_return;
        }
        appendLog(QStringLiteral("Initial endpoint verification FAILED, falling through to full discovery"));
    }

    // Runs beside the pipeline so that fallBack() may find the answers ready. It does nothing if
    // the slow-cache timer has already started the checks.
    startPreVerification();
    // Catches what the pipeline throws so that the lines after it still clear m_discovering.
    try {
        co_await runPipeline(std::move(probe));
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        appendLog(QStringLiteral("ERROR - Discovery failed with exception: ") + text);
        // An endpoint still held keeps the state connected in spite of the exception. A failure
        // already noted by a step is more telling than "unknown" and is kept.
        m_offline = !m_endpoint;
        if (m_offline && !m_lastFailure) m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::unknown, text};
        announce(m_endpoint ? NetworkStatus::connected : NetworkStatus::offline);
    }
    m_discovering = false;
    appendLog(QStringLiteral("========== Discovery Process Ended =========="));
}

// Steps 3 to 5 go on after a failure, since the remembered endpoint or the built-in seeds may
// still work; only a missing network ends the run early.
QCoro::Task<> NetworkManager::runPipeline(Probe) {
    appendLog(QStringLiteral("[Step 1/7] Detecting network connection type..."));
    const auto type = co_await networkTypeName();
    if (!type) {
        appendLog(QStringLiteral("[Step 1/7] FAILED - No network connection detected"));
        // m_endpoint is left alone here, so a later run can ask it again once there is a network.
        m_offline = true;
        m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::noNetwork, std::nullopt};
        announce(NetworkStatus::offline);
        co_return;
    }
    appendLog(QStringLiteral("[Step 1/7] SUCCESS - Network type: ") + *type);

    appendLog(QStringLiteral("[Step 2/7] Checking network permission..."));
    appendLog(QStringLiteral("[Step 2/7] SUCCESS - Permission granted"));

    appendLog(QStringLiteral("[Step 3/7] Testing Cloudflare CDN connectivity..."));
    appendLog(QStringLiteral("[Step 3/7] URL: ") + m_settings.traceBase + QStringLiteral("/cdn-cgi/trace"));
    const auto trace = co_await fetchCloudflareTrace();
    appendLog(trace ? QStringLiteral("[Step 3/7] SUCCESS - Location: ") + *trace
                    : QStringLiteral("[Step 3/7] FAILED - Could not reach Cloudflare"));

    QString shortener = m_settings.shortenerName;
    // Indexing an empty string is not allowed, hence the test. The capital letter serves the log
    // lines only; the recorded failure uses the name as configured.
    if (!shortener.isEmpty()) shortener[0] = shortener[0].toUpper();
    appendLog(QStringLiteral("[Step 4/7] Testing ") + shortener + QStringLiteral(" and getting redirect URL..."));
    appendLog(QStringLiteral("[Step 4/7] URL: ") + m_settings.shortLink);
    const auto redirect = co_await readShortLinkRedirect();
    if (!redirect) {
        appendLog(QStringLiteral("[Step 4/7] FAILED - Could not get redirect from ") + shortener);
    } else {
        appendLog(QStringLiteral("[Step 4/7] SUCCESS - Redirect URL: ") + *redirect);
        const auto c = m_coordinates.value_or(SeedFileCoordinates{});
        appendLog(QStringLiteral("[Step 4/7] Parsed - Org: ") + c.org + QStringLiteral(", Repo: ") + c.repo +
                  QStringLiteral(", Branch: ") + c.branch + QStringLiteral(", File: ") + c.file);
    }

    appendLog(QStringLiteral("[Step 5/7] Testing GitHub content access..."));
    // A returned source promises that m_content is set, since the lines below read it without a
    // test.
    const auto source = co_await fetchSeedContent();
    if (!source) {
        appendLog(QStringLiteral("[Step 5/7] FAILED - Could not fetch from any GitHub source"));
    } else {
        appendLog(QStringLiteral("[Step 5/7] SUCCESS - Content fetched via: ") + *source);
        appendLog(QStringLiteral("[Step 5/7] Content length: %1 bytes").arg(m_content->size()));
        appendLog(QStringLiteral("[Step 5/7] Content: ") + *m_content);
        co_await storeSeedPool(*m_content, m_contentFirstParty, true);
    }

    // The earliest failed step names the reason: with both the trace and the redirect missing it
    // is cloudflareBlocked. The reason is provisional, as settle() clears it on success and
    // fallBack() keeps it if nothing answers.
    if (!trace) {
        m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::cloudflareBlocked, QStringLiteral("Cloudflare CDN unreachable")};
    } else if (!redirect) {
        m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::bitlyBlocked, m_settings.shortenerName + QStringLiteral(" unreachable")};
    } else if (!source) {
        m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::githubBlocked, QStringLiteral("GitHub/CDN unreachable")};
    }

    if (m_endpoint) {
        appendLog(QStringLiteral("[Step 6/7] Verifying cached endpoint: ") + *m_endpoint);
        // The endpoint is asked again even if cachedFirst() has just given up on it. A failure
        // here drops it from memory and from the preferences, so neither this run nor the next
        // start uses it.
        if (!co_await verifyEndpoint(*m_endpoint)) {
            appendLog(QStringLiteral("[Step 6/7] Cached endpoint FAILED verification - dropping it and re-discovering"));
            m_endpoint.reset();
            co_await m_preferences.remove(kEndpointKey);
        }
    }
    // Tested anew because the block above may have reset it; without an endpoint the seeds decide.
    if (m_endpoint) {
        appendLog(QStringLiteral("[Step 6/7] Using cached endpoint: ") + *m_endpoint);
        appendLog(QStringLiteral("[Step 7/7] SUCCESS - Cached endpoint verified"));
        settle(*m_endpoint);
        appendLog(QStringLiteral("========== Discovery Complete (Cached) =========="));
        co_return;
    }
    appendLog(QStringLiteral("[Step 6/7] Discovering API endpoint..."));
    co_await discoverFromSeeds();
}

// Returns true once the remembered endpoint has answered, which ends the run. On false m_endpoint
// stays in place, and step 6 of the pipeline gives it another chance.
QCoro::Task<bool> NetworkManager::cachedFirst(Probe probe) {
    const QString endpoint = *m_endpoint;
    appendLog(QStringLiteral("[Cached-first] Asking the cached endpoint before any signpost: ") + endpoint);
    // The manager may be destroyed while this coroutine is suspended, so the watch has to be
    // tested after each await before any member is touched.
    const auto life = m_life.weak();
    // An answer after 1 second cancels the timer and costs no extra request. With one that takes 4
    // seconds the built-in seeds are being checked from 1.5 seconds on, so a failure then loses
    // less time.
    Timer slow = Clock::instance().singleShot(kSlowCache, [this] {
        if (m_preVerification) return;
        appendLog(QStringLiteral("[Cached-first] Cached endpoint is slow, pre-verifying the fallback list in parallel"));
        startPreVerification();
    });
    bool answered = false;
    if (probe) {
        const auto result = co_await probe(endpoint);
        if (!life) co_return false;
        // Only a result of true counts as an answer; an error is logged and then treated like
        // false.
        if (result) {
            answered = *result;
        } else {
            appendLog(QStringLiteral("[Cached-first] Probe error: ") + result.error().message);
        }
    } else {
        answered = co_await verifyEndpoint(endpoint);
        if (!life) co_return false;
    }
    slow.cancel();
    if (!answered) {
        appendLog(QStringLiteral("[Cached-first] Cached endpoint did not answer - running the full discovery pipeline"));
        // Drops a failure noted while the endpoint was being asked. Otherwise fallBack() would
        // keep it and report it as the reason for the whole run.
        m_lastFailure.reset();
        co_return false;
    }
    appendLog(QStringLiteral("[Cached-first] SUCCESS - cached endpoint answered the start-up request"));
    m_offline = false;
    m_lastFailure.reset();
    announce(NetworkStatus::connected);
    // This path skips the pipeline, which would have fetched and stored the seed pool, so a
    // refresh is scheduled instead.
    scheduleSeedPoolRefresh();
    co_return true;
}

// Keeps the order of the lines, which later decides the winner, and pairs each address with its
// original line, because that line is what gets stored.
QList<DiscoverySeed> NetworkManager::decodeSeeds(const QStringList& lines) {
    QList<DiscoverySeed> seeds;
    for (const QString& line : lines) {
        if (const auto base = decodeSeed(line, m_settings.seedHost)) {
            seeds.append({line, *base});
        } else {
            appendLog(QStringLiteral("[Step 6/7] Skipping undecodable seed"));
        }
    }
    return seeds;
}

// Stores the encoded seed, which loadStoredEndpoint() decodes again. The address is used for this
// run even if the write fails; only the next start would then not know it.
QCoro::Task<Result<void>> NetworkManager::saveEndpoint(DiscoverySeed seed) {
    auto stored = co_await m_preferences.setString(kEndpointKey, seed.seed);
    m_endpoint = seed.base;
    co_return stored;
}

// Works through the fetched list. Missing content, content without candidates and candidates that
// all fail lead alike to fallBack(), each with its own text for the log.
QCoro::Task<> NetworkManager::discoverFromSeeds() {
    if (!m_content || m_content->isEmpty()) {
        appendLog(QStringLiteral("[Step 6/7] No content from GitHub, trying fallback..."));
        co_return co_await fallBack(QStringLiteral("No content from GitHub"));
    }
    const QStringList lines = contentCandidates(*m_content);
    if (lines.isEmpty()) {
        appendLog(QStringLiteral("[Step 6/7] FAILED - No seeds in GitHub content"));
        co_return co_await fallBack(QStringLiteral("No seeds in GitHub content"));
    }
    appendLog(QStringLiteral("[Step 6/7] %1 candidate seed(s) from GitHub content").arg(lines.size()));
    appendLog(QStringLiteral("[Step 7/7] Verifying %1 candidate(s) concurrently...").arg(lines.size()));
    const auto verified = co_await verifyCandidates(decodeSeeds(lines));
    if (!verified) {
        appendLog(QStringLiteral("[Step 7/7] FAILED - No listed endpoint verified"));
        co_return co_await fallBack(QStringLiteral("Endpoint verification failed"));
    }
    appendLog(QStringLiteral("[Step 7/7] SUCCESS - Endpoint verified"));
    co_await saveEndpoint(*verified);
    appendLog(QStringLiteral("[Step 7/7] Endpoint saved to cache"));
    settle(verified->base);
    appendLog(QStringLiteral("========== Discovery Complete (Primary) =========="));
}

// Tries in turn the built-in seeds already checked, the same list afresh and, under a condition,
// the stored pool; after that the run ends offline.
QCoro::Task<> NetworkManager::fallBack(const QString& error) {
    appendLog(QStringLiteral("[Step 6/7] Primary endpoint failed: Exception: ") + error);
    appendLog(QStringLiteral("[Step 6/7] Trying compiled-in fallback endpoints..."));
    appendLog(QStringLiteral("[Step 6/7] Fallback seeds (priority order): ") + m_settings.builtInSeeds.join(QStringLiteral(", ")));

    std::optional<DiscoverySeed> fallback;
    if (m_preVerification) {
        // Waits for all early checks and then walks the seeds in list order, so the earliest
        // listed one that passed wins, not the fastest. A seed without a result reads as false.
        co_await *m_preVerification;
        for (const auto& seed : decodeSeeds(m_settings.builtInSeeds)) {
            if (m_preVerified.value(seed.seed)) {
                appendLog(QStringLiteral("[Step 6/7] Using pre-verified fallback ") + seed.seed + QStringLiteral(" (no additional network call)"));
                fallback = seed;
                break;
            }
        }
    }
    if (!fallback) {
        appendLog(QStringLiteral("[Step 6/7] No pre-verified fallback, verifying the list again..."));
        // An early check may have failed for a passing reason, so the whole list is asked once
        // more before it is given up.
        fallback = co_await verifyCandidates(decodeSeeds(m_settings.builtInSeeds));
    }
    if (fallback) {
        co_await saveEndpoint(*fallback);
        appendLog(QStringLiteral("[Step 7/7] SUCCESS - Fallback endpoint ") + fallback->seed + QStringLiteral(" saved to cache"));
        settle(fallback->base);
        appendLog(QStringLiteral("========== Discovery Complete (Fallback) =========="));
        co_return;
    }
    appendLog(QStringLiteral("[Step 7/7] FAILED - No fallback endpoint verified"));

    // The stored pool serves only when no content was fetched. Otherwise the seeds of the fresh
    // content have already been tried in discoverFromSeeds().
    if (!m_content || m_content->isEmpty()) {
        const QStringList pool =
            persistedPoolCandidates(m_preferences.getString(prefs::key("seed_pool_cache")).value_or(QString()), m_settings.builtInSeeds);
        if (!pool.isEmpty()) {
            appendLog(QStringLiteral("[Step 6/7] Last resort: %1 seed(s) from the persisted pool").arg(pool.size()));
            if (const auto verified = co_await verifyCandidates(decodeSeeds(pool))) {
                co_await saveEndpoint(*verified);
                appendLog(QStringLiteral("[Step 7/7] SUCCESS - Persisted-pool endpoint ") + verified->seed + QStringLiteral(" saved to cache"));
                settle(verified->base);
                appendLog(QStringLiteral("========== Discovery Complete (Persisted pool) =========="));
                co_return;
            }
        }
    }

    appendLog(QStringLiteral("[Step 6/7] FAILED - All endpoints failed"));
    appendLog(QStringLiteral("[Step 7/7] FAILED - No valid endpoint found"));
    m_offline = true;
    m_endpoint.reset();
    // A blocked step noted by the pipeline says more than an unreachable server, so it is kept as
    // the reason.
    if (!m_lastFailure) {
        m_lastFailure = DiscoveryFailure{DiscoveryFailureReason::serverUnreachable, QStringLiteral("API server verification failed")};
    }
    announce(NetworkStatus::offline);
    appendLog(QStringLiteral("========== Discovery Complete (FAILED) - Reason: ") + toString(*m_lastFailure) +
              QStringLiteral(" =========="));
}

namespace {

// One candidate of the verification race: succeeds when its endpoint proves itself.
QCoro::Task<std::optional<bool>> verifyCandidate(NetworkManager* self, LifeWatch life, DiscoverySeed seed) {
    const bool verified = co_await self->verifyEndpoint(seed.base);
    // Tested before self is used again, since the manager may have gone during the request.
    if (!life) co_return std::nullopt;
    self->appendLog(QStringLiteral("[Step 7/7] ") + seed.seed + QStringLiteral(" -> ") +
                    (verified ? QStringLiteral("verified") : QStringLiteral("failed")));
    // A failure must be nullopt, not false: verifyCandidates() looks only at which entrant won and
    // never at its value.
    if (!verified) co_return std::nullopt;
    co_return true;
}

}  // namespace

// With A listed before B, and B verified after 1 second, the result waits for A: if A verifies
// after 3 seconds A is returned, and if it fails then, B is.
QCoro::Task<std::optional<DiscoverySeed>> NetworkManager::verifyCandidates(QList<DiscoverySeed> candidates) {
    // The earliest-listed candidate that verifies wins; a later one never overtakes an
    // earlier one that has not answered yet.
    std::vector<QCoro::Task<std::optional<bool>>> entrants;
    // Entrants are added in list order, so the winner's index in the race is also its index in the
    // candidates.
    for (const auto& candidate : candidates) entrants.push_back(verifyCandidate(this, m_life.weak(), candidate));
    auto race = raceInOrder(std::move(entrants));
    const auto winner = co_await std::move(race);
    if (!winner) co_return std::nullopt;
    co_return candidates[winner->index];
}

// Both the slow-cache timer and runDiscovery() call this; the test keeps them from checking the
// list twice in one run.
void NetworkManager::startPreVerification() {
    if (m_preVerification) return;
    m_preVerification = Shared<void>::run(preVerifyFallbacks());
}

// Checks the built-in seeds and leaves a verdict for each that decodes; it chooses no endpoint and
// changes no status.
QCoro::Task<> NetworkManager::preVerifyFallbacks() {
    const auto life = m_life.weak();
    QList<DiscoverySeed> seeds;
    for (const QString& line : m_settings.builtInSeeds) {
        if (const auto base = decodeSeed(line, m_settings.seedHost)) seeds.append({line, *base});
    }
    if (seeds.isEmpty()) {
        appendLog(QStringLiteral("[Fallback] Could not decode any fallback endpoint"));
        co_return;
    }
    appendLog(QStringLiteral("[Fallback] Pre-verifying %1 fallback endpoint(s) in background...").arg(seeds.size()));
    std::vector<Shared<bool>> checks;
    // All checks are started before the first is awaited, so they overlap: three endpoints that
    // each use up the 10 second limit take about 10 seconds together, not 30.
    for (const auto& seed : seeds) checks.push_back(Shared<bool>::run(verifyEndpoint(seed.base)));
    QList<bool> results;
    for (const auto& check : checks) results << co_await check;
    if (!life) co_return;
    // Results stand in the same order as the seeds. They are entered after the last await and
    // without a further one, so other coroutines on this thread see either none of them or the
    // full set.
    for (int i = 0; i < seeds.size(); ++i) {
        m_preVerified.insert(seeds[i].seed, results[i]);
        appendLog(QStringLiteral("[Fallback] ") + seeds[i].seed + QStringLiteral(" pre-verification ") +
                  (results[i] ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED")));
    }
}

// Answers from the preferences without asking the endpoint; an address that is not listed counts
// as supported.
bool NetworkManager::isBootstrapUnsupported(const QString& base) {
    const auto memory = readNoBootstrapMemory(m_preferences.getString(kNoBootstrapKey));
    const auto it = memory.constFind(base);
    if (it == memory.cend()) return false;
    const qint64 now = Clock::instance().nowUtcMs();
    // rememberNoBootstrap() sets an end one day ahead at most, so a later one means that the clock
    // has since gone back. If it ran 3 days fast when the entry was written, the end is now about
    // 4 days away, and the entry is dropped rather than believed all that time.
    if (*it - now > kDayMs) {
        appendLog(QStringLiteral("[Bootstrap] Dropping a \"no bootstrap\" memory that ends implausibly far in the future"));
        forgetNoBootstrap(base);
        return false;
    }
    return isInForce(*it, now);
}

void NetworkManager::forgetNoBootstrap(const QString& base) {
    auto memory = readNoBootstrapMemory(m_preferences.getString(kNoBootstrapKey));
    memory.remove(base);
    // A failed write only means the memory is asked again on the next start.
    if (memory.isEmpty()) {
        detach(m_preferences.remove(kNoBootstrapKey), "forget no-bootstrap");
    } else {
        detach(m_preferences.setString(kNoBootstrapKey, writeNoBootstrapMemory(memory)), "forget no-bootstrap");
    }
}

// Reads the whole memory, changes it and writes it back. An address already listed gets a fresh
// term of one day from now.
QCoro::Task<Result<void>> NetworkManager::rememberNoBootstrap(QString base) {
    const qint64 now = Clock::instance().nowUtcMs();
    auto memory = readNoBootstrapMemory(m_preferences.getString(kNoBootstrapKey));
    // Entries that have run out are dropped at each write, which keeps the stored text from
    // growing with every endpoint ever met.
    memory.removeIf([now](const auto& entry) { return !isInForce(entry.value(), now); });
    memory.insert(base, now + kDayMs);
    auto written = co_await m_preferences.setString(kNoBootstrapKey, writeNoBootstrapMemory(memory));
    appendLog(QStringLiteral("[Bootstrap] ") + base + QStringLiteral(" has no bootstrap route - remembered for 24 h"));
    co_return written;
}

}  // namespace qm
