/*
 * Sorts a failed attempt by ruling out what must not be repeated, then offering the immediate
 * retry, then the waiting one until maxRetries is used up.
 */
#include "app/service/retry_rule.h"

namespace qm {

namespace {
constexpr Millis kFreshRetryMinimum{2000};
}

RetryStep retryStepAfter(const FailedAttempt& failed) {
    if (failed.kind == HttpFailure::Kind::TooLarge) return RetryStep::GiveUp;
    const bool harmlessTwice = failed.idempotent == Idempotent::Yes && !failed.isDelete;
    const bool mayRetry = failed.allowRetry && (harmlessTwice || !failed.requestSent);
    if (!mayRetry) return RetryStep::GiveUp;
    const bool clientError = failed.kind == HttpFailure::Kind::Client;
    if (clientError && failed.attempt == 0 && !failed.clientDropped && failed.remaining >= kFreshRetryMinimum) {
        return RetryStep::FreshConnection;
    }
    // With maxRetries 2, attempts 0 and 1 back off for 2 s and 4 s, and attempt 2 gives up.
    return failed.attempt < failed.maxRetries ? RetryStep::AfterBackOff : RetryStep::GiveUp;
}

Millis backOffBefore(int attempt) { return Millis((attempt + 1) * 2000); }

}  // namespace qm
