// The shared answers of the seven shareable reads, the warm-up and the bootstrap prefetch.
#include "app/service/api_transport.h"

#include "app/service/cache_keys.h"
#include "app/service/discovery_rules.h"
#include "app/service/network_manager.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr Millis kSharedLifetime = 30s;
constexpr Millis kBackgroundTimeout = 8s;
constexpr Millis kQuickKeyCheck = 4s;

Json passThrough(const Json& data) { return data; }

}  // namespace

// Returns the entry for the key only while it may still be served: at most 30 s old and, for a
// per-user read, made under the token that is set now. An entry that fails either test is removed
// here, so a later look-up finds nothing.
std::shared_ptr<PrefetchedResponse> ApiTransport::lookupShared(const QString& key) {
    const auto entry = m_sharedEntries.value(key);
    if (!entry) return nullptr;
    const bool fresh = Clock::instance().monotonic() - entry->createdAt() <= kSharedLifetime;
    if (fresh && (!isPerUserKey(key) || entry->token() == m_token)) return entry;
    m_sharedEntries.remove(key);
    return nullptr;
}

// A second entry under the same key replaces the first. One timer serves the whole table: a sweep
// that is already running is left alone, because it re-arms itself for whatever it leaves behind.
void ApiTransport::shareEntry(const std::shared_ptr<PrefetchedResponse>& entry) {
    m_sharedEntries.insert(entry->key(), entry);
    if (!m_staleSweep.isActive()) m_staleSweep = Clock::instance().singleShot(kSharedLifetime, [this] { dropStaleShared(); });
}

// Erases what has outlived its lifetime and re-arms the timer for the oldest survivor. With an
// empty table no timer is set, and the next shareEntry starts one.
void ApiTransport::dropStaleShared() {
    const Millis now = Clock::instance().monotonic();
    std::optional<Millis> oldest;
    for (auto it = m_sharedEntries.begin(); it != m_sharedEntries.end();) {
        if (now - it.value()->createdAt() > kSharedLifetime) {
            it = m_sharedEntries.erase(it);
            continue;
        }
        oldest = oldest ? std::min(*oldest, it.value()->createdAt()) : it.value()->createdAt();
        ++it;
    }
    // The extra millisecond gets past the strict comparison above. An entry made at 0 s is exactly
    // 30 s old at the first sweep and stays; the next sweep comes 1 ms later and drops it.
    if (oldest) m_staleSweep = Clock::instance().singleShot(*oldest + kSharedLifetime - now + Millis(1), [this] { dropStaleShared(); });
}

void ApiTransport::clearPerUserEntries() {
    for (const auto& call : kCacheableCalls) {
        if (call.perUser) m_sharedEntries.remove(QLatin1String(call.key));
    }
    // Tells a bootstrap still under way that its per-user sections are out of date;
    // prefetchBootstrap compares this number before it shares them.
    ++m_sharedGeneration;
}

void ApiTransport::clearSharedEntries() {
    m_sharedEntries.clear();
    m_failedAt.clear();
    ++m_sharedGeneration;
}

// A call that is not a GET may change what the per-user reads would answer, so it closes the
// start-up window and drops those entries. Reads that are not per-user stay shared.
void ApiTransport::noteNonGetCall(const QString& method) {
    if (method.toUpper() == QLatin1String("GET")) return;
    if (!m_startupWindow && m_sharedEntries.isEmpty()) return;
    m_startupWindow = false;
    clearPerUserEntries();
}

// Ends an entry that will get no answer by completing it without a value; a null or completed
// entry is left as it is. During start-up the base it failed at is noted too.
void ApiTransport::abandonShared(const std::shared_ptr<PrefetchedResponse>& entry) {
    if (!entry || entry->isCompleted()) return;
    entry->complete(std::nullopt);
    if (m_startupWindow) {
        if (const auto base = m_networkManager.endpoint()) m_failedAt.insert(entry->key(), *base);
    }
    // The key may already hold a newer entry, which must survive, so the pointers are compared
    // before removal.
    if (m_sharedEntries.value(entry->key()) == entry) m_sharedEntries.remove(entry->key());
}

void ApiTransport::warmUp(const QStringList& keys, const std::optional<QString>& token) {
    for (const QString& key : keys) {
        const auto* call = cacheableCall(key);
        if (!call) continue;
        // The caller may have waited since it took its token, so a per-user read goes out only if
        // that token is still set. The first test is needed because two absent tokens compare
        // equal.
        if (call->perUser && (!m_token || m_token != token)) continue;
        if (lookupShared(key)) continue;
        // A key is the method, a blank and the path: "GET /a" has its blank at 3, which gives the
        // method "GET" and the path "/a".
        const qsizetype blank = key.indexOf(QLatin1Char(' '));
        RequestOptions options;
        if (call->emptyObjectBody) options.body = Json::object();
        options.requiresAuth = call->perUser;
        options.timeout = kBackgroundTimeout;
        options.maxRetries = 0;
        options.background = true;
        options.report = false;
        detach(sendRequest<Json>(key.mid(blank + 1), passThrough, key.left(blank), std::move(options)), "warm-up");
    }
}

// Asks for the shareable reads in one request and falls back to single reads for what it did not
// get. With a probe the result also says whether the endpoint proved authentic; without one it is
// ok whenever a base is set.
QCoro::Task<Result<BootstrapResult>> ApiTransport::prefetchBootstrap(bool probe) {
    const auto base = m_networkManager.endpoint();
    if (!base) co_return BootstrapResult{false};

    // Copied before the first wait, since the member can change while the request is out.
    const std::optional<QString> token = m_token;
    QStringList keys;
    for (const auto& call : kCacheableCalls) {
        const QString key = QLatin1String(call.key);
        if (call.perUser && !token) continue;
        if (key == kKeyCheckKey && !probe) continue;
        keys << key;
    }
    QStringList warmKeys = keys;
    warmKeys.removeAll(kKeyCheckKey);

    bool ok = !probe;
    bool bootstrapOk = false;
    bool transportFailed = false;
    bool markUnsupported = false;

    if (!m_networkManager.isBootstrapUnsupported(*base) && !m_bootstrapFailedBases.contains(*base)) {
        const int generation = m_sharedGeneration;
        Json sections = Json::array();
        for (const QString& key : keys) sections.push_back(cacheableCall(key)->section);
        RequestOptions options;
        options.body = Json{{"sections", sections}, {"product", Json::object()}};
        options.forceAuth = true;
        options.background = true;
        options.timeout = kBackgroundTimeout;
        options.maxRetries = 0;
        options.report = false;
        // The record keeps the raw status and body, which the decisions below need; the
        // ApiResponse itself is not used.
        options.statusRecord = std::make_shared<HttpStatusRecord>();
        const auto record = options.statusRecord;
        const auto sent = co_await sendJson(QStringLiteral("/bootstrap"), QStringLiteral("POST"), std::move(options));
        Q_UNUSED(sent);

        const Json* answered = nullptr;
        if (record->body) {
            const auto code = record->body->find("code");
            const auto data = record->body->find("data");
            if (record->status == 200 && code != record->body->end() && code->is_number_integer() && *code == 0 &&
                data != record->body->end() && data->is_object()) {
                const auto found = data->find("sections");
                if (found != data->end() && found->is_object()) answered = &*found;
            }
        }
        // No status means no HTTP answer came. The base is noted so that later calls skip the
        // bootstrap for it.
        if (!record->status) {
            m_bootstrapFailedBases.insert(*base);
            transportFailed = true;
        } else if (answered) {
            QStringList unanswered;
            for (const QString& key : keys) {
                const auto* call = cacheableCall(key);
                const auto section = answered->find(call->section);
                const bool usable = section != answered->end() && section->is_object() && section->contains("status") &&
                                    (*section)["status"] == 200 && section->contains("body") && (*section)["body"].is_object();
                // Per-user sections count only if neither the token nor the generation changed
                // during the wait. Otherwise they join the unanswered keys, where warmUp checks
                // the token again.
                const bool sameUser = !call->perUser || (m_sharedGeneration == generation && m_token == token);
                if (usable && sameUser) {
                    shareEntry(std::make_shared<PrefetchedResponse>(key, token, (*section)["body"]));
                } else if (key != kKeyCheckKey) {
                    unanswered << key;
                }
            }
            warmUp(unanswered, token);
            bootstrapOk = true;
            if (probe) {
                const auto section = answered->find("ed25519_pub");
                ok = section != answered->end() && section->is_object() && section->contains("status") &&
                     (*section)["status"].is_number_integer() &&
                     isAuthenticEndpointAnswer((*section)["status"].get<int>(), section->value("body", Json()));
            }
        } else {
            const int status = *record->status;
            const bool routeAnsweredBare = status == 200 && record->body && record->body->contains("code") &&
                                           (*record->body)["code"].is_number_integer() && (*record->body)["code"] == 0;
            // These answers suggest that the base lacks the route: a 404, 405 or 501, or a 200
            // with code 0 but no sections object. A 500, for example, is not remembered.
            markUnsupported = status == 404 || status == 405 || status == 501 || routeAnsweredBare;
        }
    }

    // Reached when the bootstrap was skipped or failed, or when its key section did not pass.
    if (probe && !ok) {
        RequestOptions options;
        options.background = true;
        options.timeout = transportFailed ? kQuickKeyCheck : kBackgroundTimeout;
        options.maxRetries = 0;
        options.report = false;
        options.statusRecord = std::make_shared<HttpStatusRecord>();
        const auto record = options.statusRecord;
        auto check = sendJson(QStringLiteral("/ed25519.pub"), QStringLiteral("GET"), std::move(options));
        // The task is already running when this line is reached, so the reads travel alongside the
        // check. After a transport failure they wait until the check has passed, so a dead base
        // costs one short request and not a whole batch.
        if (!bootstrapOk && !transportFailed) warmUp(warmKeys, token);
        const auto checked = co_await std::move(check);
        Q_UNUSED(checked);
        ok = record->status && isAuthenticEndpointAnswer(*record->status, record->body.value_or(Json()));
        if (ok && transportFailed) warmUp(warmKeys, token);
    } else if (!bootstrapOk) {
        warmUp(warmKeys, token);
    }

    if (!ok) {
        // Answers from an endpoint that did not pass must not be served, including those the
        // bootstrap has just shared.
        clearSharedEntries();
    } else if (markUnsupported) {
        if (auto remembered = co_await m_networkManager.rememberNoBootstrap(*base); !remembered) co_return remembered.error();
    }
    co_return BootstrapResult{ok};
}

QCoro::Task<> ApiTransport::discoverWithProbe(std::function<QCoro::Task<Result<bool>>(QString)> probe) {
    co_await m_networkManager.runDiscovery(std::move(probe));
}

}  // namespace qm
