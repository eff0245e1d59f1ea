#pragma once

#include "app/service/prefetched_response.h"
#include "common/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace qm {

// Whether sending a request twice is harmless. A request that is not is repeated only when
// its first try never left this process (the connection failed before it was sent).
enum class Idempotent { Yes, No };

struct RequestOptions {
    std::optional<nlohmann::ordered_json> body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    bool requiresAuth = false;
    bool forceAuth = false;
    bool allowRetry = true;
    Idempotent idempotent = Idempotent::Yes;
    std::optional<int> maxRetries;
    std::optional<Millis> timeout;
    std::optional<Millis> attemptTimeout;
    int attempt = 0;
    // A short start-up read (only for the shareable reads).
    bool quick = false;
    // Warm-up, bootstrap and probe calls: no wait for the start-up, no clearing on writes,
    // no unauthorised callback for a missing token, and they register shared answers.
    bool background = false;
    // Record network failures with the endpoint discovery.
    bool report = true;
    std::shared_ptr<HttpStatusRecord> statusRecord;
    std::shared_ptr<PrefetchedResponse> sharedEntry;
    bool clientDropped = false;
};

}  // namespace qm
