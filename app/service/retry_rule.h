#pragma once

#include "app/service/pooled_http_client.h"
#include "app/service/request_options.h"
#include "common/clock.h"

namespace qm {

// What the transport does after an attempt failed without an answer.
enum class RetryStep {
    FreshConnection,  // at once, on a fresh client, within what is left of this attempt's limit
    AfterBackOff,     // after backOffBefore(attempt), as the next attempt
    GiveUp,
};

struct FailedAttempt {
    HttpFailure::Kind kind = HttpFailure::Kind::Client;
    bool requestSent = false;
    int attempt = 0;
    int maxRetries = 0;
    bool allowRetry = true;
    Idempotent idempotent = Idempotent::Yes;
    bool isDelete = false;
    bool clientDropped = false;
    Millis remaining{0};  // of this attempt's limit
};

// An oversized answer is never asked for again; a write that may have left is not repeated
// unless sending it twice is harmless; a client error of the first attempt gets one immediate
// retry on a fresh connection when at least 2 s are left, unless the connection itself timed
// out.
RetryStep retryStepAfter(const FailedAttempt& failed);

// (attempt + 1) × 2 s: 2 s, 4 s, 6 s.
Millis backOffBefore(int attempt);

}  // namespace qm
