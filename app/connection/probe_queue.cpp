/*
 * Runs keyed tasks in two lanes and hands each result to the callers waiting on that key. runAny()
 * finds or creates the Entry for a key, adds a Waiter to it and calls pump(), which starts entries
 * while slots are free. runEntry() races the task against the time-out, and finishEntry() frees
 * the slot, completes the waiters and pumps again. A cancelled group goes through abortWaiter()
 * instead, which cancels the run only when its last waiter has left.
 */
#include "app/connection/probe_queue.h"

#include "app/connection/probe_race.h"

#include <algorithm>

namespace qm {

using namespace std::chrono_literals;

struct ProbeQueue::Waiter {
    Shared<std::optional<std::any>> slot;
    std::shared_ptr<CancelToken> group;
    CancelToken::CallbackId abortId = 0;
    // Weak because the entry owns its waiters; a strong link back would keep both alive.
    std::weak_ptr<Entry> entry;
};

struct ProbeQueue::Entry {
    QString key;
    Task task;
    std::vector<std::shared_ptr<Waiter>> waiters;
    std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>();
    bool high = false;
    bool started = false;
    bool finished = false;
    bool ranAsHigh = false;
};

namespace {

template <typename Container, typename Value>
bool eraseOne(Container& container, const Value& value) {
    const auto it = std::find(container.begin(), container.end(), value);
    if (it == container.end()) return false;
    container.erase(it);
    return true;
}

// The coroutine frame owns `task`, so the closure behind a running probe lives until the run ends.
QCoro::Task<Result<std::any>> callTask(ProbeQueue::Task task, std::shared_ptr<CancelToken> token) {
    auto running = task(std::move(token));
    co_return co_await running;
}

}  // namespace

ProbeQueue::ProbeQueue(int limit, Millis timeout) : m_limit(std::max(1, limit)), m_timeout(timeout) {}

ProbeQueue::~ProbeQueue() {
    // Runs still in flight end without us; their waiters get none now.
    std::vector<std::shared_ptr<Entry>> entries(m_byKey.begin(), m_byKey.end());
    // Replaced before anything is cancelled: abort callbacks and suspended runs hold weak handles
    // to the old token, see it gone and leave the queue's members alone.
    m_life = LifeToken();
    m_byKey.clear();
    m_high.clear();
    m_low.clear();
    for (const auto& entry : entries) {
        entry->token->cancel();
        for (const auto& waiter : std::exchange(entry->waiters, {})) completeWaiter(waiter, std::nullopt);
    }
}

QCoro::Task<std::optional<std::any>> ProbeQueue::runAny(std::shared_ptr<CancelToken> group, ProbeLane lane,
                                                        QString key, Task task) {
    if (group && group->cancelled()) co_return std::nullopt;

    // A caller that joins an existing entry shares its run; its own `task` is dropped.
    auto entry = m_byKey.value(key);
    if (!entry) {
        entry = std::make_shared<Entry>();
        entry->key = key;
        entry->task = std::move(task);
        entry->high = lane == ProbeLane::High;
        m_byKey.insert(key, entry);
        (entry->high ? m_high : m_low).push_back(entry);
    } else if (lane == ProbeLane::High && !entry->high && !entry->started) {
        // Only a queued entry can change lanes. It joins the back of the high lane, behind
        // requests already there.
        entry->high = true;
        if (eraseOne(m_low, entry)) m_high.push_back(entry);
    }

    auto waiter = std::make_shared<Waiter>();
    waiter->group = group;
    waiter->entry = entry;
    entry->waiters.push_back(waiter);
    if (group) {
        waiter->abortId = group->onCancel([this, life = m_life.weak(), waiter] {
            if (life) abortWaiter(waiter);
        });
    }
    const auto slot = waiter->slot;
    pump();
    co_return co_await slot;
}

void ProbeQueue::pump() {
    // With a limit of 6 this is 4: once four high runs are going and low work waits, the next free
    // slot goes to the low lane. With no low work, high may fill all 6.
    const int highReserve = std::max(1, m_limit - 2);
    while (m_running < m_limit) {
        const bool takeLow = m_high.empty() || (!m_low.empty() && m_runningHigh >= highReserve);
        auto& lane = takeLow ? m_low : m_high;
        if (lane.empty()) return;
        auto entry = lane.front();
        lane.pop_front();
        startEntry(entry);
    }
}

void ProbeQueue::startEntry(const std::shared_ptr<Entry>& entry) {
    entry->started = true;
    // Fixed at the start, so finishEntry() lowers exactly the counters raised here.
    entry->ranAsHigh = entry->high;
    if (entry->ranAsHigh) ++m_runningHigh;
    ++m_running;
    detach(runEntry(entry), "ProbeQueue");
}

QCoro::Task<> ProbeQueue::runEntry(std::shared_ptr<Entry> entry) {
    // Taken before the wait, since the queue may be destroyed during it; afterwards no member may
    // be touched until `life` is checked.
    const auto life = m_life.weak();
    auto race = raceWithTimeout<std::any>(callTask(entry->task, entry->token), m_timeout, nullptr);
    auto outcome = co_await race;
    if (outcome.failure == RaceFailure::Timeout) entry->token->cancel();
    if (!life) co_return;
    finishEntry(entry, outcome.value);
}

void ProbeQueue::finishEntry(const std::shared_ptr<Entry>& entry, const std::optional<std::any>& value) {
    --m_running;
    if (entry->ranAsHigh) --m_runningHigh;
    entry->finished = true;
    // The key goes before the waiters complete, so a request made in response to the result starts
    // a new run instead of joining this finished one.
    releaseKey(entry);
    const auto result = entry->token->cancelled() ? std::nullopt : value;
    for (const auto& waiter : std::exchange(entry->waiters, {})) completeWaiter(waiter, result);
    pump();
}

void ProbeQueue::abortWaiter(const std::shared_ptr<Waiter>& waiter) {
    const auto entry = waiter->entry.lock();
    // A waiter that was already completed is no longer in the list, so a late abort ends here.
    if (!entry || !eraseOne(entry->waiters, waiter)) return;
    const bool orphaned = entry->waiters.empty() && !entry->finished;
    if (orphaned) {
        // Released before the cancel below, so a new request for the key cannot join a run that is
        // about to be cancelled.
        releaseKey(entry);
        if (!entry->started) {
            eraseOne(m_high, entry);
            eraseOne(m_low, entry);
            entry->finished = true;
        }
    }
    completeWaiter(waiter, std::nullopt);
    // A running task closes its sockets on cancel and still ends through finishEntry.
    if (orphaned && entry->started) entry->token->cancel();
}

void ProbeQueue::releaseKey(const std::shared_ptr<Entry>& entry) {
    // A newer entry may own the key by now; only the owner removes it.
    const auto it = m_byKey.constFind(entry->key);
    if (it != m_byKey.cend() && it.value() == entry) m_byKey.erase(it);
}

void ProbeQueue::completeWaiter(const std::shared_ptr<Waiter>& waiter, const std::optional<std::any>& value) {
    // This also breaks the ownership cycle of waiter, group and the callback that captures the
    // waiter.
    if (waiter->group) waiter->group->removeCancelCallback(waiter->abortId);
    waiter->slot.complete(value);
}

ProbeQueue& sharedProbeQueue() {
    // Lives as long as the process; never destroyed after the application object.
    static auto* queue = new ProbeQueue(6, 12s);
    return *queue;
}

}  // namespace qm
