/*
 * Keeps measured health of the nodes while the tunnel is down and uses it to reorder an engine
 * configuration at connect time. Events lead through refresh() or scheduleRefresh() to one shared
 * probe run, whose probes write to m_records; reorderForConnect() plans from the fresh records.
 * onProviderChanged() then watches how the start turned out, which moves the stage or opens a
 * breaker that switches the feature off for a day. Coroutines can outlast the events that stop
 * them, so after a wait they check such things as the context serial, the generation and a
 * QPointer again.
 */
#include "app/connection/node_selection.h"

#include "app/connection/config_inventory.h"
#include "app/connection/core_channel_client.h"
#include "app/connection/tlx_provider.h"
#include "app/service/api_provider.h"
#include "app/service/key_value_store.h"
#include "app/service/settings_store.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kFreshForMs = 15 * 60'000;
constexpr Millis kDefaultProbeAge = 60s;
constexpr Millis kResumedProbeAge = 450s;  // half the freshness
constexpr Millis kDebounce = 1500ms;
constexpr Millis kConnectRound = 500ms;
constexpr std::int64_t kRecentMs = 5'000;
constexpr std::int64_t kStartWatchMs = 60'000;
constexpr std::int64_t kStageResetMs = 30 * 60'000;
constexpr std::int64_t kRetryWindowMs = 120'000;
constexpr std::int64_t kBreakerMs = 24 * 3600'000;

bool isDownStatus(TunnelStatus status) {
    return status == TunnelStatus::stopped || status == TunnelStatus::invalid;
}

bool isVpnOrOther(ConnectionKind kind) {
    return kind == ConnectionKind::vpn || kind == ConnectionKind::other;
}

QString localTimeText(std::int64_t msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

const QString kBreakerKey = QStringLiteral("node_selection_breaker_until_ms");

// The host's status as the value node selection acts on.
QCoro::Task<TunnelStatus> queryTunnelStatus(CoreChannelClient* channel) {
    // getTlxStatus() answers stopped when the call to the host fails, so such a host counts as
    // down.
    const ReportedTunnelStatus reported = co_await channel->getTlxStatus();
    co_return reported.status;
}

QCoro::Task<> awaitReady(Shared<void> ready) {
    co_await ready;
}

}  // namespace

std::optional<std::int64_t> loadStoredBreakerUntil() {
    return KeyValueStore::shared().getInt(kBreakerKey);
}

void saveStoredBreakerUntil(std::int64_t untilMs) {
    qm::detach(KeyValueStore::shared().setInt(kBreakerKey, untilMs), "NodeSelection");
}

void attachNodeSelection(NodeSelection& selection, ApiProvider& api, SettingsStore& settings,
                         CoreChannelClient& channel, TlxProvider& provider) {
    // The callbacks hold references, so the four objects must stay alive until detach() or the
    // next attach().
    selection.attach({&provider,
                      [&provider] { return provider.status(); },
                      [&provider] { return provider.isBusy(); },
                      &settings,
                      [&settings] { return settings.encodedConfig(); },
                      [&settings] { return settings.selectedZone(); },
                      [&settings] { return awaitReady(settings.ready()); },
                      [&api](const QString& code) { return api.isCountryRestricted(code); },
                      [&channel] { return queryTunnelStatus(&channel); }});
}

NodeSelection::NodeSelection(NodeSelectionServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    if (!m_services.connectivity) m_services.connectivity = &Connectivity::instance();
}

NodeSelection& NodeSelection::instance() {
    // Owned by the application, so it goes while the event loop still exists.
    static QPointer<NodeSelection> one;
    if (!one) one = new NodeSelection({}, QCoreApplication::instance());
    return *one;
}

NodeSelection::~NodeSelection() {
    detach();
}

bool NodeSelection::isTunnelDown() const {
    // A busy provider is not counted as down even while its status still reads stopped. Without a
    // context the answer is false, which also blocks probing.
    return m_context && isDownStatus(m_context->status()) && !m_context->busy();
}

bool NodeSelection::isBreakerOpen() const {
    // The breaker closes by time alone: at the stored moment this turns false without anything
    // being reset.
    return m_breakerUntil && now() < *m_breakerUntil;
}

bool NodeSelection::isEnabled() const {
    return m_context && !isBreakerOpen();
}

// --- attaching ------------------------------------------------------------------------------

void NodeSelection::attach(NodeSelectionContext context) {
    detach();
    m_context = std::move(context);
    // Marks this attachment; coroutines begun under an earlier one find a different number after
    // their wait and give up.
    const int serial = ++m_contextSerial;
    m_lastDown = isTunnelDown();
    m_downSince.reset();
    m_lastStatus = m_context->status();
    m_statusSeen = false;
    m_startupDown.reset();
    m_paused = false;
    if (m_context->provider) {
        m_connections.push_back(connect(m_context->provider, SIGNAL(changed()), this, SLOT(onProviderChanged())));
    }
    if (m_context->settings) {
        m_connections.push_back(connect(m_context->settings, SIGNAL(changed()), this, SLOT(onSettingsChanged())));
    }
    m_connections.push_back(
        connect(m_services.connectivity, &Connectivity::changed, this, &NodeSelection::onConnectivityChanged));
    m_observingLifecycle = ui::addLifecycleObserver(this);
    qm::detach(restoreBreakerAndOpen(serial), "NodeSelection");
}

// Undoes attach() and stops running work: the new serial makes waiting coroutines give up and
// abortGroup() cancels the probes. Records, stage and breaker stay, so a later attach() goes on
// from them.
void NodeSelection::detach() {
    for (const auto& connection : std::exchange(m_connections, {})) disconnect(connection);
    if (m_context) ++m_contextSerial;
    m_context.reset();
    if (std::exchange(m_observingLifecycle, false)) ui::removeLifecycleObserver(this);
    m_debounce.cancel();
    abortGroup();
}

QCoro::Task<> NodeSelection::restoreBreakerAndOpen(int serial) {
    QPointer guard(this);
    try {
        if (m_services.loadBreakerUntil) {
            // Restored before the first refresh, so a breaker opened in an earlier run of the app
            // also holds back the opening probes.
            if (const auto until = m_services.loadBreakerUntil()) m_breakerUntil = *until;
        }
    } catch (...) {
        logEscaped("NodeSelection loadBreakerUntil", std::current_exception());
    }
    try {
        auto ready = m_context->settingsReady();
        co_await ready;
    } catch (...) {
        logEscaped("NodeSelection settingsReady", std::current_exception());
    }
    if (!guard || serial != m_contextSerial) co_return;
    auto opening = refresh(QStringLiteral("app-open"));
    co_await opening;
}

// --- probe runs -----------------------------------------------------------------------------

QCoro::Task<> NodeSelection::refresh(QString reason, std::optional<Millis> maxAge) {
    auto run = startRun(std::move(reason), std::nullopt, {}, maxAge);
    co_await run;
}

void NodeSelection::scheduleRefresh(QString reason) {
    // Waits 1.5 s so that a network which is still settling is not probed at once. Keeping the
    // timer in m_debounce lets a pause, detach() or a start of the tunnel cancel it.
    m_debounce = Clock::instance().singleShot(kDebounce, [this, guard = QPointer(this), reason] {
        if (guard) qm::detach(refresh(reason), "NodeSelection");
    });
}

QCoro::Task<> NodeSelection::startRun(QString reason, std::optional<QString> config, std::vector<NodeEndpoint> extras,
                                      std::optional<Millis> maxAge) {
    // While a run is in progress the caller joins it, and its own config, extras and maxAge are
    // not used.
    if (!m_currentRun) {
        const int id = ++m_lastRunId;
        auto run = Shared<void>::run(runProbes(id, std::move(reason), std::move(config), std::move(extras), maxAge));
        // A run that ended at once is not in progress.
        if (!run.isDone()) {
            // Storing a finished run would make later calls join it for good, since runProbes()
            // has already passed its own reset.
            m_currentRun = run;
            m_currentRunId = id;
        }
    }
    if (!m_currentRun) co_return;
    // A copy, because runProbes() resets m_currentRun while this coroutine still waits on the run.
    const auto run = *m_currentRun;
    co_await run;
}

QCoro::Task<> NodeSelection::runProbes(int id, QString reason, std::optional<QString> config,
                                       std::vector<NodeEndpoint> extras, std::optional<Millis> maxAge) {
    QPointer guard(this);
    try {
        auto probing = probeNodes(std::move(reason), std::move(config), std::move(extras), maxAge);
        co_await probing;
    } catch (...) {
        logEscaped("NodeSelection probeNodes", std::current_exception());
    }
    if (guard && m_currentRunId == id) m_currentRun.reset();
}

QCoro::Task<> NodeSelection::probeNodes(QString reason, std::optional<QString> config, std::vector<NodeEndpoint> extras,
                                        std::optional<Millis> maxAge) {
    QPointer guard(this);
    // Probes must leave by the direct path, so they need the tunnel down; a pause, an open breaker
    // or a missing context also stops the run.
    if (!m_context || !isEnabled() || !isTunnelDown() || m_paused) co_return;
    const int serial = m_contextSerial;

    // Until the provider has reported once, ask the host whether the tunnel is really down.
    if (!m_statusSeen) {
        if (!m_startupDown) {
            // Set to false before asking: while the answer is pending, or if the query throws,
            // other runs stop at the branch below until the provider reports.
            m_startupDown = false;
            auto query = m_context->queryStatus();
            const TunnelStatus answer = co_await query;
            if (!guard) co_return;
            const bool down = isDownStatus(answer);
            m_startupDown = down;
            if (serial != m_contextSerial || !isTunnelDown()) co_return;
            // The host says the tunnel is up and the provider has not spoken yet, so the host is
            // believed. If the provider reported during the wait, isTunnelDown() has already
            // decided.
            if (!down && !m_statusSeen) co_return;
        } else if (!*m_startupDown) {
            co_return;
        }
    }

    const bool stored = !config;
    const QString text = config ? *config : m_context->storedConfig().value_or(QString());
    if (text.isEmpty()) co_return;
    const auto inventory = parseEncodedInventory(text);
    if (!inventory || inventory->endpoints().empty()) co_return;
    if (stored) m_lastProbedConfig = text;

    // Taken before the connectivity check, so a network change during the check is noticed by the
    // comparison after it.
    const int generation = m_generation;
    auto checking = m_services.connectivity->check();
    const auto kinds = co_await checking;
    if (!guard || !kinds) co_return;
    // With a vpn or unclassified link up, the measured latency might be that of another tunnel.
    if (std::any_of(kinds->begin(), kinds->end(), isVpnOrOther)) co_return;
    if (serial != m_contextSerial || !isTunnelDown() || m_paused || m_vpnInPath || generation != m_generation) co_return;

    if (!m_group || m_group->cancelled()) m_group = std::make_shared<CancelToken>();
    const auto group = m_group;

    std::vector<std::pair<NodeEndpoint, ProbeLane>> probes;
    QSet<QString> listed;
    // The first listing wins, and with it the lane: a node that is both a candidate of the zone
    // and part of the inventory is probed once, in the High lane.
    const auto list = [&](const NodeEndpoint& endpoint, ProbeLane lane) {
        if (listed.contains(probeKey(endpoint))) return;
        listed.insert(probeKey(endpoint));
        probes.emplace_back(endpoint, lane);
    };
    for (const auto& endpoint : extras) list(endpoint, ProbeLane::High);
    const QString zone = m_context->selectedZone().value_or(QString());
    for (const auto& endpoint : collectCandidates(*inventory, zone.isEmpty() ? QStringLiteral("auto") : zone)) {
        list(endpoint, ProbeLane::High);
    }
    for (const auto& endpoint : inventory->endpoints()) list(endpoint, ProbeLane::Low);

    const std::int64_t at = now();
    const std::int64_t maxAgeMs = maxAge.value_or(kDefaultProbeAge).count();
    int queued = 0;
    for (const auto& [endpoint, lane] : probes) {
        const auto record = m_records.constFind(probeKey(endpoint));
        // Recent results of this network are kept. With the default of 60 s a record 40 s old is
        // skipped and one 70 s old is measured again; after a resume the limit is 450 s.
        if (record != m_records.cend() && record->generation == generation && at - record->measuredAtMs < maxAgeMs) {
            continue;
        }
        ++queued;
        // Counted before probeOne() starts, because a probe that ends at once lowers the count
        // again straight away.
        ++m_inFlight;
        qm::detach(probeOne(serial, endpoint, lane, group, generation), "NodeSelection");
        if (!guard) co_return;
    }
    if (queued > 0) {
        m_log.debug(QStringLiteral("probing %1/%2 nodes (%3)").arg(queued).arg(probes.size()).arg(reason));
    }
}

QCoro::Task<> NodeSelection::probeOne(int serial, NodeEndpoint endpoint, ProbeLane lane,
                                      std::shared_ptr<CancelToken> group, int generation) {
    QPointer guard(this);
    auto task = [probe = m_services.probe, endpoint](std::shared_ptr<CancelToken> token) {
        return probe(endpoint, std::move(token));
    };
    auto queued = m_services.queue->run<ProbeResult>(group, lane, nodeProbeTaskKey(endpoint), task);
    const auto result = co_await queued;
    if (!guard) co_return;
    --m_inFlight;
    recordProbeResult(serial, endpoint, result, group, generation);
}

void NodeSelection::recordProbeResult(int serial, const NodeEndpoint& endpoint, const std::optional<ProbeResult>& result,
                                      const std::shared_ptr<CancelToken>& group, int generation) {
    if (!result || result->error == ProbeFailure::Aborted) {
        // An aborted probe says nothing about the node, so an earlier record stays; listeners are
        // still told so that they can look again.
        notifyResultListeners();
        return;
    }
    // Discards a result measured for another attachment or network, or with the tunnel no longer
    // down. Listeners are not called, since the records are unchanged.
    if (group->cancelled() || generation != m_generation || serial != m_contextSerial || !isTunnelDown()) return;
    m_records.insert(probeKey(endpoint), {healthOf(*result), now(), generation});
    notifyResultListeners();
}

void NodeSelection::notifyResultListeners() {
    // Iterates over a copy: a listener can end a connect round, and that removes its entry from
    // m_resultListeners.
    const auto listeners = m_resultListeners;
    for (const auto& [id, listener] : listeners) listener();
}

// Results that may be used for planning: of the current generation and at most 15 minutes (900000
// ms) old. Older ones are left out here but stay in m_records until they are replaced or dropped.
QHash<QString, NodeHealth> NodeSelection::freshResults() const {
    QHash<QString, NodeHealth> fresh;
    const std::int64_t at = now();
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (it->generation == m_generation && at - it->measuredAtMs <= kFreshForMs) fresh.insert(it.key(), it->health);
    }
    return fresh;
}

void NodeSelection::dropRecentRecords() {
    // Results of the last 5 s may have been measured while a tunnel was already taking over the
    // traffic.
    const std::int64_t since = now() - kRecentMs;
    m_records.removeIf([since](const auto& entry) { return entry.value().measuredAtMs > since; });
}

void NodeSelection::abortGroup() {
    // An aborted group refuses every probe, so it is never kept for the next run.
    if (auto group = std::exchange(m_group, nullptr)) group->cancel();
}

int NodeSelection::currentStage() {
    // After 30 minutes down the stage starts again at 0. Clearing m_downSince makes this happen
    // once per down period.
    if (isTunnelDown() && m_downSince && now() - *m_downSince >= kStageResetMs) {
        m_stage = 0;
        m_downSince.reset();
    }
    return m_stage;
}

// --- notifications --------------------------------------------------------------------------

void NodeSelection::lifecycleStateChanged(ui::LifecycleState state) {
    if (state == ui::LifecycleState::hidden || state == ui::LifecycleState::paused) {
        m_paused = true;
        abortGroup();
        m_debounce.cancel();
    } else if (state == ui::LifecycleState::resumed && m_paused) {
        m_paused = false;
        qm::detach(refresh(QStringLiteral("app-resumed"), kResumedProbeAge), "NodeSelection");
    }
}

void NodeSelection::onSettingsChanged() {
    if (!m_context) return;
    const auto stored = m_context->storedConfig();
    if (!stored || stored->isEmpty() || stored == m_lastProbedConfig) return;
    qm::detach(refresh(QStringLiteral("config-changed")), "NodeSelection");
}

void NodeSelection::onConnectivityChanged(const QList<ConnectionKind>& reported) {
    QSet<ConnectionKind> kinds;
    bool vpn = false;
    for (const auto kind : reported) {
        if (isVpnOrOther(kind)) vpn = true;
        else kinds.insert(kind);
    }
    if (vpn != m_vpnInPath) {
        m_vpnInPath = vpn;
        if (m_context && isTunnelDown()) {
            if (vpn) {
                abortGroup();
                dropRecentRecords();
            } else {
                scheduleRefresh(QStringLiteral("vpn-gone"));
            }
        }
    }
    const auto previous = std::exchange(m_interfaceKinds, kinds);
    // The first report is a baseline. Later, {wifi} followed by {ethernet} starts a new
    // generation: records are cleared, and results still on their way carry the old number and are
    // refused.
    if (previous && *previous != kinds) {
        ++m_generation;
        m_records.clear();
        abortGroup();
        scheduleRefresh(QStringLiteral("network-changed"));
    }
}

// Works on edges of "down", meaning stopped or invalid and not busy. Leaving it may open a start
// watch, entering it records a failure or keeps the watch pending. m_lastDown is written last
// because both branches need the earlier value.
void NodeSelection::onProviderChanged() {
    if (!m_context) return;
    const TunnelStatus status = m_context->status();
    const bool busy = m_context->busy();
    const bool stoppedOrInvalid = isDownStatus(status);
    const bool down = stoppedOrInvalid && !busy;
    m_statusSeen = true;
    const bool changed = status != m_lastStatus;
    m_lastStatus = status;

    if (m_lastDown && !down) {
        abortGroup();
        m_debounce.cancel();
        // Still stopped but busy: a start is beginning, and the last connect is matched to it.
        // Otherwise the status itself has moved on, and the latest records may have been measured
        // through the tunnel.
        if (stoppedOrInvalid && busy) {
            beginStartWatch();
        } else {
            dropRecentRecords();
            // Busy may end shortly before the status moves. A gap of 2 s keeps the watch; after 6
            // s the start is taken as unrelated to the watched one.
            if (m_watchActive && m_pendingDownAt && now() - *m_pendingDownAt > kRecentMs) m_watchActive = false;
        }
        m_pendingDownAt.reset();
    }
    if (isStartWatchActive() && status == TunnelStatus::starting) m_sawStarting = true;
    if (status == TunnelStatus::started) onTunnelStarted();
    if (!m_lastDown && down) {
        m_downSince = now();
        // A changed status, such as from starting to stopped, is a failed start if a watch is
        // still active. If the status stayed the same and just busy ended, the outcome is open, so
        // the moment is noted and the watch goes on.
        if (changed) {
            recordFailedReorderedStart();
            // That connect belongs to the attempt that just ended; its time must not open a watch
            // for the next one.
            if (m_downAtConnect) m_lastConnectAt.reset();
        } else if (m_watchActive) {
            m_pendingDownAt = now();
        }
        scheduleRefresh(QStringLiteral("tunnel-down"));
    }
    m_lastDown = down;
}

// --- start watch and breaker ----------------------------------------------------------------

void NodeSelection::beginStartWatch() {
    // Taking the time out lets one connect open at most one watch, and then only if the start
    // follows within 60 s.
    const auto connectAt = std::exchange(m_lastConnectAt, std::nullopt);
    if (!connectAt || now() - *connectAt > kStartWatchMs) return;
    m_watchActive = true;
    m_pendingDownAt.reset();
    m_watchStart = now();
    m_watchReordered = m_lastReordered;
    m_watchStage = m_connectStage;
    m_sawStarting = false;
    // The declined retry is now under way with the original order, so the following connect may
    // reorder again.
    if (m_lastRetryDeclined) m_lastFailedStartAt.reset();
}

bool NodeSelection::isStartWatchActive() {
    // The 60 s limit ends a watch that has not seen starting; once that was seen, the limit no
    // longer applies.
    if (m_watchActive && !m_sawStarting && now() - m_watchStart > kStartWatchMs) m_watchActive = false;
    return m_watchActive;
}

void NodeSelection::onTunnelStarted() {
    if (!isStartWatchActive()) return;
    m_watchActive = false;
    // A reordered start that came up moves one stage beyond the one it used, 0 to 1 or 1 to 2, and
    // clears the failure counts. A start in the original order goes straight to 2 and leaves the
    // counts alone.
    if (m_watchReordered) {
        m_stage = std::max(m_stage, m_watchStage + 1);
        m_hardFailures = 0;
        m_softFailures = 0;
    } else {
        m_stage = 2;
    }
    m_stage = std::min(m_stage, 2);
}

void NodeSelection::recordFailedReorderedStart() {
    if (!isStartWatchActive()) return;
    m_watchActive = false;
    // A failure in the original order says nothing about reordering, so it is not counted.
    if (!m_watchReordered) return;
    m_lastFailedStartAt = now();
    (m_sawStarting ? m_hardFailures : m_softFailures) += 1;
    m_log.debug(QStringLiteral("reordered start did not come up (hard=%1 soft=%2)").arg(m_hardFailures).arg(m_softFailures));
    // Failures that reached starting are hard, the others soft. Two hard or three soft ones open
    // the breaker; one hard and two soft do not.
    if (m_hardFailures < 2 && m_softFailures < 3) return;
    m_breakerUntil = now() + kBreakerMs;
    m_hardFailures = 0;
    m_softFailures = 0;
    m_log.debug(QStringLiteral("breaker open: node selection off until ") + localTimeText(*m_breakerUntil));
    try {
        if (m_services.saveBreakerUntil) m_services.saveBreakerUntil(*m_breakerUntil);
    } catch (...) {
        logEscaped("NodeSelection saveBreakerUntil", std::current_exception());
    }
}

// --- reorder for connect --------------------------------------------------------------------

bool NodeSelection::isLockedCountryGroup(const QString& tag) const {
    return isCountryCode(tag) && m_context && m_context->isCountryLocked && m_context->isCountryLocked(tag.toUpper());
}

// Returns the configuration to connect with. If reorder() declines or throws, the caller gets back
// the encoded text it passed in. The outcome lives in this frame and is filled by reorder() for
// the log line.
QCoro::Task<QString> NodeSelection::reorderForConnect(QString encoded, std::optional<QString> zone) {
    QPointer guard(this);
    ConnectOutcome outcome;
    QString result = encoded;
    try {
        auto reordering = reorder(encoded, std::move(zone), outcome);
        result = co_await reordering;
    } catch (...) {
        logEscaped("NodeSelection reorderForConnect", std::current_exception());
        outcome = {false, QStringLiteral("error"), 0, 0, 0, 0};
        result = encoded;
    }
    if (guard) m_log.debug(QStringLiteral("connect: ") + outcome.text());
    co_return result;
}

QCoro::Task<QString> NodeSelection::reorder(QString encoded, std::optional<QString> zone, ConnectOutcome& outcome) {
    QPointer guard(this);
    const auto decline = [&outcome](const QString& reason) { outcome.reason = reason; };
    if (!m_context || isBreakerOpen()) {
        decline(isBreakerOpen() ? QStringLiteral("breaker-open") : QStringLiteral("not-attached"));
        co_return encoded;
    }
    const auto config = decodeEngineConfig(encoded);
    if (!config) {
        decline(QStringLiteral("unparseable"));
        co_return encoded;
    }
    const auto parsed = parseNodeInventory(*config);
    if (!parsed) throw std::runtime_error("node inventory failed");
    if (!*parsed || (*parsed)->endpoints().empty()) {
        decline(QStringLiteral("no-nodes"));
        co_return encoded;
    }
    const NodeInventory& inventory = **parsed;
    const int stage = currentStage();
    outcome.stage = stage;
    outcome.nodes = int(inventory.endpoints().size());

    // Facts of this connect for beginStartWatch(). They are written before the refusals below, so
    // that a start in the original order is watched as well.
    m_lastConnectAt = now();
    m_lastReordered = false;
    m_lastRetryDeclined = false;
    m_downAtConnect = isTunnelDown();
    m_connectStage = stage;

    if (m_lastFailedStartAt) {
        // After a failed reordered start, a connect within 120 s uses the original order, so the
        // retry does not depend on reordering again.
        if (now() - *m_lastFailedStartAt <= kRetryWindowMs) {
            m_lastRetryDeclined = true;
            decline(QStringLiteral("retry-after-failed-start"));
            co_return encoded;
        }
        m_lastFailedStartAt.reset();
    }
    if (m_vpnInPath && isTunnelDown()) {
        decline(QStringLiteral("vpn-in-path"));
        co_return encoded;
    }

    const QString entry = zone && !zone->isEmpty() ? *zone : QStringLiteral("auto");
    const auto locked = [this](const QString& tag) { return isLockedCountryGroup(tag); };
    auto plan = planReorder(entry, locked, stage, inventory, freshResults());
    // Stored results come first. A probe round makes the user wait, so it is made only if they
    // show no reachable node, and the plan is then made again.
    if (plan.outcome == u"nothing-reachable" && isTunnelDown()) {
        auto round = connectProbeRound(encoded, collectCandidates(inventory, entry, locked));
        co_await round;
        if (!guard) co_return encoded;
        plan = planReorder(entry, locked, stage, inventory, freshResults());
    }
    if (!plan.ok) {
        decline(plan.outcome);
        co_return encoded;
    }
    const auto rewrite = reorderUrltestMembers(*config, plan);
    if (rewrite.outcome != UrltestRewrite::Outcome::Rewritten) {
        decline(rewrite.outcome == UrltestRewrite::Outcome::Refused ? QStringLiteral("filter-declined")
                                                                     : QStringLiteral("order-unchanged"));
        co_return encoded;
    }
    m_lastReordered = true;
    outcome.reordered = true;
    outcome.reason = QStringLiteral("ok");
    outcome.promoted = int(plan.preferred.size());
    outcome.failedLast = int(plan.unreachable.size());
    co_return encodeEngineConfig(rewrite.config);
}

// Probes the candidates and waits for the first of these: enough reachable ones, an answer from
// all of them, no probe left in flight, or the 500 ms deadline. With 5 candidates, 3 reachable
// ones are enough; with 2, both must have answered.
QCoro::Task<> NodeSelection::connectProbeRound(QString encoded, std::vector<NodeEndpoint> candidates) {
    if (candidates.empty()) co_return;
    QPointer guard(this);
    const int needed = std::min<int>(3, int(candidates.size()));
    Shared<void> roundEnd;
    const Timer deadline = Clock::instance().singleShot(kConnectRound, [roundEnd] { roundEnd.complete(); });

    QStringList keys;
    for (const auto& candidate : candidates) keys << probeKey(candidate);
    const auto listener = [this, keys, needed, roundEnd] {
        if (roundEnd.isDone()) return;
        const auto fresh = freshResults();
        int answered = 0;
        int reachable = 0;
        for (const auto& key : keys) {
            const auto it = fresh.constFind(key);
            if (it == fresh.cend()) continue;
            ++answered;
            if (it->reachable) ++reachable;
        }
        if (reachable >= needed || answered == keys.size()) roundEnd.complete();
    };
    const int listenerId = ++m_lastListenerId;
    // Registered before the run starts, so that results arriving during it are seen.
    m_resultListeners.emplace_back(listenerId, listener);

    auto run = startRun(QStringLiteral("connect"), encoded, std::move(candidates), std::nullopt);
    co_await run;
    // With nothing in flight no result is left to wait for, so one last look is taken and the
    // round ends before the deadline.
    if (guard && m_inFlight == 0) {
        listener();
        roundEnd.complete();
    }
    co_await roundEnd;
    if (!guard) co_return;
    std::erase_if(m_resultListeners, [listenerId](const auto& entry) { return entry.first == listenerId; });
}

}  // namespace qm
