#pragma once

#include "app/connection/cancel_token.h"
#include "app/connection/config_inventory.h"
#include "app/connection/connectivity.h"
#include "app/connection/node_probe.h"
#include "app/connection/probe_queue.h"
#include "app/connection/reorder_plan.h"
#include "common/async.h"
#include "common/clock.h"
#include "common/log.h"
#include "common/tunnel_status.h"
#include "platform/toolkit/ui/app_lifecycle.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class ApiProvider;
class CoreChannelClient;
class SettingsStore;
class TlxProvider;

// One stored probe result; a record of another network generation is never used.
struct ProbeRecord {
    NodeHealth health;
    std::int64_t measuredAtMs = 0;  // wall clock
    int generation = 0;

    bool operator==(const ProbeRecord&) const = default;
};

// "node_selection_breaker_until_ms" in the app's preferences, without the app's key prefix.
std::optional<std::int64_t> loadStoredBreakerUntil();
void saveStoredBreakerUntil(std::int64_t untilMs);

// What node selection reads of the app-wide objects. `provider` and `settings` notify
// through a changed() signal.
struct NodeSelectionContext {
    QObject* provider = nullptr;
    std::function<TunnelStatus()> status;
    std::function<bool()> busy;
    QObject* settings = nullptr;
    std::function<std::optional<QString>()> storedConfig;
    std::function<std::optional<QString>()> selectedZone;
    std::function<QCoro::Task<>()> settingsReady;
    std::function<bool(const QString& countryCode)> isCountryLocked;
    std::function<QCoro::Task<TunnelStatus>()> queryStatus;
};

// The services node selection uses besides the context.
struct NodeSelectionServices {
    Connectivity* connectivity = nullptr;  // none: the platform's
    // The breaker's end in ms since the epoch; the app's preferences unless replaced.
    std::function<std::optional<std::int64_t>()> loadBreakerUntil = loadStoredBreakerUntil;
    std::function<void(std::int64_t)> saveBreakerUntil = saveStoredBreakerUntil;
    ProbeQueue* queue = &sharedProbeQueue();
    std::function<QCoro::Task<ProbeResult>(NodeEndpoint, std::shared_ptr<CancelToken>)> probe = probeNodeCapped;
};

// Probes the proxy nodes of the engine configuration while the tunnel is down, keeps the
// results per network generation, and reorders the urltest groups before a connect. A 24 h
// breaker turns it off after repeated failed reordered starts.
class NodeSelection : public QObject, public ui::LifecycleObserver {
    Q_OBJECT
public:
    explicit NodeSelection(NodeSelectionServices services, QObject* parent = nullptr);
    ~NodeSelection() override;

    // The app's one selection, made on first use.
    static NodeSelection& instance();

    void attach(NodeSelectionContext context);
    void detach();

    // Starts a probe run, or joins the one in progress (its reason and age then stand).
    QCoro::Task<> refresh(QString reason, std::optional<Millis> maxAge = std::nullopt);
    void scheduleRefresh(QString reason);

    // Records of the current generation at most 15 minutes old, by probe key.
    QHash<QString, NodeHealth> freshResults() const;
    int currentStage();

    // The encoded configuration to start with: the reordered one, or the input unchanged.
    QCoro::Task<QString> reorderForConnect(QString encoded, std::optional<QString> zone);

    void lifecycleStateChanged(ui::LifecycleState state) override;

    bool isEnabled() const;
    bool isBreakerOpen() const;
    bool isTunnelDown() const;
    std::optional<std::int64_t> breakerUntil() const { return m_breakerUntil; }
    int generation() const { return m_generation; }
    int inFlight() const { return m_inFlight; }
    const QHash<QString, ProbeRecord>& records() const { return m_records; }

private Q_SLOTS:
    void onProviderChanged();
    void onSettingsChanged();

private:
    using ResultListener = std::function<void()>;

    void onConnectivityChanged(const QList<ConnectionKind>& kinds);

    QCoro::Task<> restoreBreakerAndOpen(int serial);
    QCoro::Task<> startRun(QString reason, std::optional<QString> config, std::vector<NodeEndpoint> extras,
                           std::optional<Millis> maxAge);
    QCoro::Task<> runProbes(int id, QString reason, std::optional<QString> config, std::vector<NodeEndpoint> extras,
                            std::optional<Millis> maxAge);
    QCoro::Task<> probeNodes(QString reason, std::optional<QString> config, std::vector<NodeEndpoint> extras,
                             std::optional<Millis> maxAge);
    QCoro::Task<> probeOne(int serial, NodeEndpoint endpoint, ProbeLane lane, std::shared_ptr<CancelToken> group,
                           int generation);
    void recordProbeResult(int serial, const NodeEndpoint& endpoint, const std::optional<ProbeResult>& result,
                           const std::shared_ptr<CancelToken>& group, int generation);
    void notifyResultListeners();
    void dropRecentRecords();
    void abortGroup();

    void beginStartWatch();
    bool isStartWatchActive();
    void onTunnelStarted();
    void recordFailedReorderedStart();

    QCoro::Task<QString> reorder(QString encoded, std::optional<QString> zone, ConnectOutcome& outcome);
    QCoro::Task<> connectProbeRound(QString encoded, std::vector<NodeEndpoint> candidates);
    bool isLockedCountryGroup(const QString& tag) const;

    std::int64_t now() const { return Clock::instance().nowUtcMs(); }

    NodeSelectionServices m_services;
    Logger m_log{QStringLiteral("NodeSelection: ")};

    std::optional<NodeSelectionContext> m_context;
    int m_contextSerial = 0;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_observingLifecycle = false;

    QHash<QString, ProbeRecord> m_records;
    int m_generation = 0;
    int m_inFlight = 0;
    std::optional<Shared<void>> m_currentRun;
    int m_currentRunId = 0;
    int m_lastRunId = 0;
    std::shared_ptr<CancelToken> m_group;
    Timer m_debounce;
    std::vector<std::pair<int, ResultListener>> m_resultListeners;
    int m_lastListenerId = 0;
    std::optional<QString> m_lastProbedConfig;

    bool m_paused = false;
    bool m_vpnInPath = false;
    std::optional<QSet<ConnectionKind>> m_interfaceKinds;

    bool m_statusSeen = false;
    std::optional<bool> m_startupDown;
    TunnelStatus m_lastStatus = TunnelStatus::stopped;
    bool m_lastDown = true;
    std::optional<std::int64_t> m_downSince;
    int m_stage = 0;

    std::optional<std::int64_t> m_lastConnectAt;
    bool m_lastReordered = false;
    bool m_lastRetryDeclined = false;
    bool m_downAtConnect = true;
    int m_connectStage = 0;

    bool m_watchActive = false;
    std::int64_t m_watchStart = 0;
    std::optional<std::int64_t> m_pendingDownAt;
    bool m_watchReordered = false;
    bool m_sawStarting = false;
    int m_watchStage = 0;

    std::optional<std::int64_t> m_lastFailedStartAt;
    int m_hardFailures = 0;
    int m_softFailures = 0;
    std::optional<std::int64_t> m_breakerUntil;
};

// The app root's call: node selection reads the tunnel provider, the settings store, the
// account's country restrictions and the host's tunnel status.
void attachNodeSelection(NodeSelection& selection, ApiProvider& api, SettingsStore& settings,
                         CoreChannelClient& channel, TlxProvider& provider);

}  // namespace qm
