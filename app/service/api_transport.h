#pragma once

#include "app/service/api_response.h"
#include "app/service/discovery_failure.h"
#include "app/service/prefetched_response.h"
#include "app/service/request_options.h"
#include "common/async.h"
#include "common/build_settings.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class NetworkManager;

struct BootstrapResult {
    bool ok = false;
};

// Every call to the service's API passes here: headers, the start-up window, shared answers,
// time-outs and retries, failure records, and the envelope read into an ApiResponse. A failed
// exchange is an ApiResponse with a client-side code; only a request that cannot be built
// (no base address) fails as an error.
class ApiTransport {
public:
    static inline const QString kNotInitialized =
        QStringLiteral("Quillmoor client not initialized. Call initialize() first and ensure it completes successfully.");

    static ApiTransport& instance();
    explicit ApiTransport(NetworkManager& networkManager);

    template <typename T>
    QCoro::Task<Result<ApiResponse<T>>> sendRequest(QString path, DataReader<T> reader, QString method, RequestOptions options = {});

    // The answer's "data" as it came, for callers without a model.
    QCoro::Task<Result<ApiResponse<nlohmann::ordered_json>>> sendJson(QString path, QString method, RequestOptions options = {});

    void setAuthToken(std::optional<QString> token);
    const std::optional<QString>& authToken() const { return m_token; }
    void setRoomId(QString roomId = buildSettings().roomId);
    void setRouteModeGlobal(bool global) { m_routeModeGlobal = global; }
    bool routeModeGlobal() const { return m_routeModeGlobal; }
    void setOnUnauthorized(std::function<void()> callback) { m_onUnauthorized = std::move(callback); }

    QCoro::Task<> initialize();
    QCoro::Task<> ensureEndpoint();
    Result<QString> baseUrl() const;
    bool hasEndpoint() const;
    bool isEndpointUnavailable() const;
    std::optional<DiscoveryFailure> lastFailure() const;
    bool isDiscovering() const;
    NetworkManager& networkManager() { return m_networkManager; }

    // The start-up window: shareable reads wait (at most 60 s) until the endpoint settled.
    void beginStartup();
    void releaseStartupWaiters();
    void endStartup();
    QCoro::Task<> waitForStartup();
    bool isStartupWindowOpen() const { return m_startupWindow; }

    // Shared answers of the seven shareable reads.
    std::shared_ptr<PrefetchedResponse> lookupShared(const QString& key);
    // Keeps `entry` under its key until its lifetime ends (or, from a bootstrap, until read).
    void shareEntry(const std::shared_ptr<PrefetchedResponse>& entry);
    void clearPerUserEntries();
    void clearSharedEntries();
    void noteNonGetCall(const QString& method);
    void abandonShared(const std::shared_ptr<PrefetchedResponse>& entry);
    void warmUp(const QStringList& keys, const std::optional<QString>& token);
    // Fails only when remembering a base without the bootstrap route cannot be stored.
    QCoro::Task<Result<BootstrapResult>> prefetchBootstrap(bool probe);
    QCoro::Task<> discoverWithProbe(std::function<QCoro::Task<Result<bool>>(QString)> probe);
    int sharedGeneration() const { return m_sharedGeneration; }

    static inline constexpr Millis kSharedWaitLimit{18'000};

private:
    QCoro::Task<Result<ApiResponse<std::any>>> send(QString path, DataReader<std::any> reader, QString method, RequestOptions options);
    Result<ApiResponse<std::any>> readAnswer(const nlohmann::ordered_json& object, const DataReader<std::any>& reader,
                                             const QString& method, const QString& path);
    QList<QPair<QByteArray, QByteArray>> headersFor(const RequestOptions& options) const;
    void reportTimeout(const RequestOptions& options, int maxRetries);
    // Answers are large (the server list): none outlives its lifetime waiting for a look-up.
    void dropStaleShared();

    NetworkManager& m_networkManager;
    std::optional<QString> m_token;
    std::optional<QString> m_roomId;
    bool m_routeModeGlobal = false;
    std::function<void()> m_onUnauthorized;
    std::optional<Millis> m_startupDeadline;
    QHash<QString, std::shared_ptr<PrefetchedResponse>> m_sharedEntries;
    Timer m_staleSweep;
    QHash<QString, QString> m_failedAt;
    bool m_startupWindow = false;
    std::optional<Shared<void>> m_startupSignal;
    int m_sharedGeneration = 0;
    QSet<QString> m_bootstrapFailedBases;
};

template <typename T>
QCoro::Task<Result<ApiResponse<T>>> ApiTransport::sendRequest(QString path, DataReader<T> reader, QString method, RequestOptions options) {
    DataReader<std::any> erased;
    if (reader) {
        erased = [reader = std::move(reader)](const nlohmann::ordered_json& data) -> Result<std::any> {
            auto read = reader(data);
            if (!read) return read.error();
            return std::any(std::move(*read));
        };
    } else {
        erased = [](const nlohmann::ordered_json& data) -> Result<std::any> {
            if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
                return std::any(data);
            } else {
                return Error::other(QStringLiteral("type error: no reader for the answer's data"));
            }
        };
    }
    auto raw = co_await send(std::move(path), std::move(erased), std::move(method), std::move(options));
    if (!raw) co_return raw.error();
    ApiResponse<T> typed{raw->code, raw->message, std::nullopt};
    if (raw->data) typed.data = std::any_cast<T>(std::move(*raw->data));
    co_return typed;
}

}  // namespace qm
