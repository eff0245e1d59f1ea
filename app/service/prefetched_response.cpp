/*
 * Holds an answer that complete() fills once and waitAtMost() hands to its callers, at once when
 * it is already there.
 */
#include "app/service/prefetched_response.h"

namespace qm {

PrefetchedResponse::PrefetchedResponse(QString key, std::optional<QString> token)
    : m_key(std::move(key)), m_token(std::move(token)), m_createdAt(Clock::instance().monotonic()) {}

PrefetchedResponse::PrefetchedResponse(QString key, std::optional<QString> token, nlohmann::ordered_json body)
    : PrefetchedResponse(std::move(key), std::move(token)) {
    m_prefetched = true;
    complete(std::move(body));
}

void PrefetchedResponse::complete(Answer answer) {
    // A later completion is dropped, so callers that already have the answer and those still to
    // ask see the same one.
    if (!m_answer.isDone()) m_answer.complete(std::move(answer));
}

bool PrefetchedResponse::isCompleted() const { return m_answer.isDone(); }

QCoro::Task<std::optional<PrefetchedResponse::Answer>> PrefetchedResponse::waitAtMost(Millis limit) {
    if (m_answer.isDone()) co_return m_answer.value();
    co_return co_await qm::waitAtMost(m_answer, limit);
}

}  // namespace qm
