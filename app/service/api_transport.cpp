/*
 * Sends JSON requests to the address found by the network manager and turns each outcome into an
 * answer or an error. A request passes through send, which checks the token, looks for a shared
 * answer under the same key, makes one HTTP exchange, and then reads the reply or calls itself
 * again for a retry. The token, room id and route mode held here go into the headers. Shared
 * entries let a startup or background request serve later calls for the same key. An endpoint must
 * be known before a request can go out, and beginStartup must run before calls can wait for the
 * startup fetches.
 */
#include "app/service/api_transport.h"

#include "app/service/cache_keys.h"
#include "app/service/charset.h"
#include "app/service/network_manager.h"
#include "app/service/pooled_http_client.h"
#include "app/service/retry_rule.h"
#include "common/build_settings.h"
#include "common/json.h"

#include <QUrl>

namespace qm {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr Millis kQuickTimeout = 8s;
constexpr Millis kDefaultTimeout = 30s;
constexpr Millis kStartupWindow = 60s;
// Counts the repeats after the first try, so 3 is reported by reportTimeout as 4 attempts.
constexpr int kDefaultRetries = 3;

// The comparison is case-sensitive; send converts the method to upper case before it gets here.
bool isSupportedMethod(const QString& method) {
    return method == QLatin1String("GET") || method == QLatin1String("POST") || method == QLatin1String("PUT") ||
           method == QLatin1String("DELETE");
}

// The request was not sent on: a redirect would carry the token, the room id and the body
// to wherever the answer points.
bool isRedirect(int status) { return status >= 300 && status < 400; }

// An outcome decided on this side, such as a missing token or a timeout, is returned as an answer
// with a client code and no data, not as an error. Callers must therefore check the code even when
// the Result holds a value.
ApiResponse<std::any> clientAnswer(qint64 code, QString message) { return {code, std::move(message), std::nullopt}; }

}  // namespace

ApiTransport& ApiTransport::instance() {
    static ApiTransport transport(NetworkManager::instance());
    return transport;
}

ApiTransport::ApiTransport(NetworkManager& networkManager) : m_networkManager(networkManager) {}

QCoro::Task<Result<ApiResponse<Json>>> ApiTransport::sendJson(QString path, QString method, RequestOptions options) {
    return sendRequest<Json>(std::move(path), DataReader<Json>(), std::move(method), std::move(options));
}

void ApiTransport::setAuthToken(std::optional<QString> token) {
    // Any change of token, including signing in or out, clears the per-user entries, so that one
    // user's answers are not served to the next. Setting the same token again keeps them.
    if (token != m_token) clearPerUserEntries();
    m_token = std::move(token);
}

void ApiTransport::setRoomId(QString roomId) {
    // An empty id means no room, and headersFor then leaves the header out.
    m_roomId = roomId.isEmpty() ? std::nullopt : std::optional<QString>(std::move(roomId));
}

QCoro::Task<> ApiTransport::initialize() { co_await m_networkManager.initialize(); }

QCoro::Task<> ApiTransport::ensureEndpoint() {
    co_await m_networkManager.initialize();
    co_await m_networkManager.runDiscovery();
}

Result<QString> ApiTransport::baseUrl() const {
    if (const auto endpoint = m_networkManager.endpoint()) return *endpoint;
    return Error::other(kNotInitialized);
}

bool ApiTransport::hasEndpoint() const { return m_networkManager.endpoint().has_value(); }
// Being offline counts as unavailable even while an endpoint is still known.
bool ApiTransport::isEndpointUnavailable() const { return m_networkManager.offline() || !hasEndpoint(); }
std::optional<DiscoveryFailure> ApiTransport::lastFailure() const { return m_networkManager.lastFailure(); }
bool ApiTransport::isDiscovering() const { return m_networkManager.discovering(); }

QList<QPair<QByteArray, QByteArray>> ApiTransport::headersFor(const RequestOptions& options) const {
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    headers << options.extraHeaders;
    // The two flags differ when no token is held: send refuses a requiresAuth call outright, while
    // a forceAuth call goes out without this header.
    if ((options.requiresAuth || options.forceAuth) && m_token) headers.append({"Authorization", "Bearer " + m_token->toUtf8()});
    if (m_roomId) headers.append({"X-Room-Id", m_roomId->toUtf8()});
    headers.append({QByteArray("X-Platform"), QByteArray("macos")});
    headers.append({QByteArray("X-Route-Mode"), QByteArray(m_routeModeGlobal ? "global" : "smart")});
    return headers;
}

Result<ApiResponse<std::any>> ApiTransport::readAnswer(const Json& object, const DataReader<std::any>& reader, const QString& method,
                                                      const QString& path) {
    auto response = readEnvelope(object, reader);
    if (!response) return response;
    // Only an unauthorized answer to POST /member triggers the callback; on other paths the code
    // is just returned. Shared answers are read here too, so they are treated in the same way.
    if (response->code == client_codes::kUnauthorized && method == QLatin1String("POST") && path == QLatin1String("/member") &&
        m_onUnauthorized) {
        m_onUnauthorized();
    }
    return response;
}

void ApiTransport::reportTimeout(const RequestOptions& options, int maxRetries) {
    if (!options.report) return;
    m_networkManager.reportFailure(DiscoveryFailureReason::serverUnreachable,
                                   QStringLiteral("Request timeout after %1 attempts").arg(maxRetries + 1));
}

// One call makes at most one HTTP exchange, and a retry is a nested call with adjusted options.
// Each exit that leaves a carried or newly made shared entry unanswered abandons it or hands it to
// the retry, so that its waiters are not left hanging. A new early return must do the same.
QCoro::Task<Result<ApiResponse<std::any>>> ApiTransport::send(QString path, DataReader<std::any> reader, QString method,
                                                             RequestOptions options) {
    method = method.toUpper();
    if (options.requiresAuth && !m_token) {
        abandonShared(options.sharedEntry);
        // A background call fails quietly; only a foreground call reports the missing token
        // through the callback.
        if (!options.background && m_onUnauthorized) m_onUnauthorized();
        co_return clientAnswer(client_codes::kUnauthorized, kAuthenticationRequired);
    }

    const auto key = cacheKeyFor(method, path, options.body ? &*options.body : nullptr);
    bool sharedWaitFailed = false;
    if (!key) {
        if (!options.background) noteNonGetCall(method);
    } else if (!options.sharedEntry) {
        // Waiting for startup first lets the lookup below find what startup has fetched. A call
        // that already carries an entry skips this branch, as a retry could otherwise end up
        // waiting for an answer that it has to deliver itself.
        if (!options.background) co_await waitForStartup();
        if (const auto entry = lookupShared(*key)) {
            const auto answer = co_await entry->waitAtMost(kSharedWaitLimit);
            if (answer && *answer) {
                auto read = readAnswer(**answer, reader, method, path);
                // A bootstrap section serves the read it was fetched for, then goes.
                if (read && entry->isPrefetched() && m_sharedEntries.value(*key) == entry) m_sharedEntries.remove(*key);
                if (read) co_return read;
                // The shared answer could not be read, so it is dropped and this call sends its
                // own request. The comparison protects a newer entry that may have taken the key
                // during the wait.
                if (m_sharedEntries.value(*key) == entry) m_sharedEntries.remove(*key);
            } else {
                sharedWaitFailed = true;
            }
        }
    }

    const auto base = baseUrl();
    const QUrl url(base ? *base + path : QString(), QUrl::StrictMode);
    if (!base || !url.isValid()) {
        abandonShared(options.sharedEntry);
        co_return base ? Error::other(QStringLiteral("Invalid request address: ") + *base + path) : base.error();
    }

    auto entry = options.sharedEntry;
    // A new entry is made only during startup or for a background call, and only if the key is
    // still free. The lookup is repeated because another call may have taken the key during the
    // waits above.
    if (key && !entry && (m_startupWindow || options.background) && !lookupShared(*key)) {
        entry = std::make_shared<PrefetchedResponse>(*key, m_token);
        shareEntry(entry);
    }

    // Quick handling needs a key, because the retry count below dereferences it.
    const bool quick = options.quick && key;
    const Millis timeout = options.timeout.value_or(quick ? kQuickTimeout : kDefaultTimeout);
    const Millis attemptTimeout = options.attemptTimeout.value_or(timeout);
    // Without explicit options, a quick call gets 8 s and one retry, or none if the shared wait
    // failed or m_failedAt holds this same base address for the key. Other calls get 30 s and
    // three retries.
    const int maxRetries = options.maxRetries.value_or(
        quick ? ((sharedWaitFailed || m_failedAt.value(*key) == *base) ? 0 : 1) : kDefaultRetries);

    if (!isSupportedMethod(method)) {
        abandonShared(entry);
        co_return failureResponse(Error::other(QStringLiteral("Unsupported HTTP method: ") + method));
    }
    HttpRequest request{method.toLatin1(), url, headersFor(options), std::nullopt, Redirects::Refuse};
    // A body given with GET is passed to cacheKeyFor but is not sent.
    if (method != QLatin1String("GET") && options.body) request.body = QByteArray::fromStdString(options.body->dump());

    const auto client = PooledHttpClient::pooledClient();
    const Millis started = Clock::instance().monotonic();
    const HttpExchange exchange = co_await client->send(std::move(request), attemptTimeout);

    if (exchange.answer) {
        const HttpAnswer& answer = *exchange.answer;
        // The status is recorded before any check, so it is there even for a refused redirect or
        // an unreadable body. Apart from redirects, the HTTP status does not decide the outcome: a
        // 500 with a readable JSON body is handled like any other answer.
        if (options.statusRecord) options.statusRecord->status = answer.status;
        if (isRedirect(answer.status)) {
            abandonShared(entry);
            co_return failureResponse(Error::other(QStringLiteral("redirect refused (HTTP %1)").arg(answer.status)));
        }
        const auto bytes = utf8Body(answer.body, answer.header("Content-Type"));
        // The common reader refuses nesting that would exhaust the stack when the tree is copied.
        auto parsed = bytes ? parseJson(*bytes) : Result<Json>(Error::format(kInvalidFormat));
        if (!parsed) {
            abandonShared(entry);
            co_return failureResponse(Error::format(kInvalidFormat));
        }
        const Json object = *std::move(parsed);
        if (!object.is_object()) {
            abandonShared(entry);
            co_return failureResponse(Error::other(QStringLiteral("type error: the answer is not a JSON object")));
        }
        if (options.statusRecord) options.statusRecord->body = object;
        if (entry) {
            // Waiters receive the raw object before this call reads it, since each applies its own
            // reader.
            entry->complete(object);
            const auto code = object.find("code");
            // A failed answer reaches those already waiting but is not kept for later calls. A
            // code of 0 or no code at all keeps the entry; 401 or the string "0" removes it.
            const bool failed = code != object.end() && !(code->is_number_integer() && *code == 0);
            if (failed && m_sharedEntries.value(entry->key()) == entry) m_sharedEntries.remove(entry->key());
        }
        auto read = readAnswer(object, reader, method, path);
        if (!read) {
            abandonShared(entry);
            co_return failureResponse(read.error());
        }
        co_return read;
    }

    const HttpFailure& failure = exchange.failure;
    // The last value is the time left for this attempt: with 30 s allowed and 12 s used, 18 s
    // remain.
    const RetryStep step = retryStepAfter({failure.kind, failure.requestSent, options.attempt, maxRetries, options.allowRetry,
                                           options.idempotent, method == QLatin1String("DELETE"), options.clientDropped,
                                           attemptTimeout - (Clock::instance().monotonic() - started)});
    if (step != RetryStep::GiveUp) {
        RequestOptions retry = options;
        retry.sharedEntry = entry;
        // The limits are fixed here because quick is switched off below. Otherwise a quick call
        // with 8 s and one retry would fall back to 30 s and three.
        retry.maxRetries = maxRetries;
        retry.timeout = timeout;
        retry.quick = false;
        if (step == RetryStep::FreshConnection) {
            // A fresh connection belongs to the same attempt, so the count stays and only the
            // remaining time is allowed. The clientDropped flag tells the retry rule that this
            // step has been used.
            PooledHttpClient::dropPooledClient(client.get());
            retry.attemptTimeout = attemptTimeout - (Clock::instance().monotonic() - started);
            retry.clientDropped = true;
        } else {
            // A counted retry waits first and then gets the full timeout again, since
            // attemptTimeout is cleared.
            co_await Clock::instance().sleep(backOffBefore(options.attempt));
            retry.attempt = options.attempt + 1;
            retry.attemptTimeout.reset();
            retry.clientDropped = false;
        }
        co_return co_await send(path, reader, method, retry);
    }

    abandonShared(entry);
    if (failure.kind == HttpFailure::Kind::TooLarge) co_return failureResponse(Error::other(failure.message));
    if (failure.kind == HttpFailure::Kind::Timeout) {
        reportTimeout(options, maxRetries);
        co_return clientAnswer(client_codes::kTimeout, kRequestTimeout);
    }
    if (options.report) {
        // A connection that timed out or a silent socket is reported as an unreachable server,
        // other failures as no network. The caller gets the network code in both cases.
        if (failure.kind == HttpFailure::Kind::ConnectTimeout || failure.silentSocket) {
            reportTimeout(options, maxRetries);
        } else {
            m_networkManager.reportFailure(DiscoveryFailureReason::noNetwork, failure.message);
        }
    }
    co_return clientAnswer(client_codes::kNetwork, QStringLiteral("Network error: ") + failure.message);
}

void ApiTransport::beginStartup() {
    clearSharedEntries();
    m_startupWindow = true;
    // Waiters on the previous signal are released before it is replaced; otherwise nothing would
    // complete it and they would sit out their full limit.
    releaseStartupWaiters();
    m_startupSignal = Shared<void>();
    m_startupDeadline = Clock::instance().monotonic() + kStartupWindow;
}

void ApiTransport::releaseStartupWaiters() {
    // This lets waiting calls go on without closing the window, so new entries can still be shared
    // afterwards.
    if (m_startupSignal) m_startupSignal->complete();
}

void ApiTransport::endStartup() {
    // The window is closed before the release, so a resumed call no longer sees it open.
    m_startupWindow = false;
    releaseStartupWaiters();
}

QCoro::Task<> ApiTransport::waitForStartup() {
    if (!m_startupWindow || !m_startupSignal || m_startupSignal->isDone()) co_return;
    Millis limit = kStartupWindow;
    // The wait ends at the startup deadline, not a full minute after each call: one that arrives
    // 45 s after beginStartup waits at most 15 s. When the time runs out the call simply goes
    // ahead.
    if (m_startupDeadline) limit = std::min(limit, *m_startupDeadline - Clock::instance().monotonic());
    if (limit <= Millis(0)) co_return;
    co_await qm::waitAtMost(*m_startupSignal, limit);
}

}  // namespace qm
