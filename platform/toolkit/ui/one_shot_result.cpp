/*
 * Keeps the first completed value and drops later ones; wait() returns it at once when done, else
 * suspends on completed(), its shared pointer keeping the object alive.
 */
#include "platform/toolkit/ui/one_shot_result.h"

#include <QCoroSignal>

namespace qm::ui {

void OneShotResult::complete(const QVariant& value) {
    if (std::exchange(m_done, true)) return;
    m_value = value;
    Q_EMIT completed(value);
}

QCoro::Task<QVariant> OneShotResult::wait(std::shared_ptr<OneShotResult> result) {
    if (result->m_done) co_return result->m_value;
    co_return co_await qCoro(result.get(), &OneShotResult::completed);
}

}  // namespace qm::ui
