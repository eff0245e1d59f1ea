#pragma once

#include "app/connection/cancel_token.h"
#include "common/async.h"
#include "common/clock.h"
#include "common/liveness.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

enum class ProbeLane { Low, High };

// Keyed task queue for network probes. Requests with equal keys share one run; at most
// `limit` runs at once; the high lane takes at most max(1, limit - 2) slots while low work
// waits; a run that outlasts `timeout` has its token cancelled and yields none.
class ProbeQueue {
public:
    using Task = std::function<QCoro::Task<std::any>(std::shared_ptr<CancelToken>)>;

    ProbeQueue(int limit, Millis timeout);
    ~ProbeQueue();
    ProbeQueue(const ProbeQueue&) = delete;
    ProbeQueue& operator=(const ProbeQueue&) = delete;

    // The task's value, or none: the group was or got cancelled, the task failed, timed out or
    // was cancelled, or the shared run produced a value of another kind.
    template <typename T>
    QCoro::Task<std::optional<T>> run(std::shared_ptr<CancelToken> group, ProbeLane lane, QString key,
                                      std::function<QCoro::Task<T>(std::shared_ptr<CancelToken>)> task) {
        return runAs<T>(runAny(std::move(group), lane, std::move(key), erase<T>(std::move(task))));
    }

    QCoro::Task<std::optional<std::any>> runAny(std::shared_ptr<CancelToken> group, ProbeLane lane, QString key,
                                                Task task);

    int limit() const { return m_limit; }
    int running() const { return m_running; }
    int queued() const { return int(m_high.size() + m_low.size()); }

private:
    struct Entry;
    struct Waiter;

    template <typename T>
    static Task erase(std::function<QCoro::Task<T>(std::shared_ptr<CancelToken>)> task) {
        return [task = std::move(task)](std::shared_ptr<CancelToken> token) { return eraseRun<T>(task, std::move(token)); };
    }
    template <typename T>
    static QCoro::Task<std::any> eraseRun(std::function<QCoro::Task<T>(std::shared_ptr<CancelToken>)> task,
                                          std::shared_ptr<CancelToken> token) {
        auto running = task(std::move(token));
        co_return std::any(co_await running);
    }
    template <typename T>
    static QCoro::Task<std::optional<T>> runAs(QCoro::Task<std::optional<std::any>> pending) {
        const auto value = co_await pending;
        if (!value) co_return std::nullopt;
        if (const T* typed = std::any_cast<T>(&*value)) co_return *typed;
        co_return std::nullopt;
    }

    void pump();
    void startEntry(const std::shared_ptr<Entry>& entry);
    QCoro::Task<> runEntry(std::shared_ptr<Entry> entry);
    void finishEntry(const std::shared_ptr<Entry>& entry, const std::optional<std::any>& value);
    void abortWaiter(const std::shared_ptr<Waiter>& waiter);
    void releaseKey(const std::shared_ptr<Entry>& entry);
    static void completeWaiter(const std::shared_ptr<Waiter>& waiter, const std::optional<std::any>& value);

    const int m_limit;
    const Millis m_timeout;
    std::deque<std::shared_ptr<Entry>> m_high;
    std::deque<std::shared_ptr<Entry>> m_low;
    QHash<QString, std::shared_ptr<Entry>> m_byKey;
    int m_running = 0;
    int m_runningHigh = 0;
    LifeToken m_life;
};

// The app's one queue (6 at a time, 12 s per run); node and server probes share its limit.
ProbeQueue& sharedProbeQueue();

}  // namespace qm
