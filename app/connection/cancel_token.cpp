/*
 * Keeps callbacks under growing ids and runs them on cancellation, each behind a guard that logs
 * what it throws.
 */
#include "app/connection/cancel_token.h"

#include "common/async.h"

#include <exception>

namespace qm {
namespace {

void runGuarded(const CancelToken::Callback& callback) {
    try {
        callback();
    } catch (...) {
        logEscaped("CancelToken callback", std::current_exception());
    }
}

}  // namespace

void CancelToken::cancel() {
    if (m_cancelled) return;
    // Raised before the callbacks run, so one that cancels again returns at once.
    m_cancelled = true;
    const auto callbacks = std::exchange(m_callbacks, {});
    for (const auto& entry : callbacks) runGuarded(entry.second);
}

CancelToken::CallbackId CancelToken::onCancel(Callback callback) {
    if (m_cancelled) {
        runGuarded(callback);
        return 0;
    }
    m_callbacks.emplace(++m_lastId, std::move(callback));
    return m_lastId;
}

void CancelToken::removeCancelCallback(CallbackId id) {
    // Ids start at 1, so removing 0 does nothing.
    m_callbacks.erase(id);
}

}  // namespace qm
