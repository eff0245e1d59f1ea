#pragma once

#include "app/connection/service_log_buffer.h"
#include "common/clock.h"
#include "common/tunnel_status.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/change_notifier.h"

#include <QColor>
#include <QMetaObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace qm {

class AppLocalizations;
class CoreChannelClient;

// The texts a status shows, from the catalogue.
QString statusTextOf(const AppLocalizations& texts, TunnelStatus status);
QString actionTextOf(const AppLocalizations& texts, TunnelStatus status, bool busy);
QColor statusColorOf(TunnelStatus status);

// What the provider needs of the rest of App.
struct TlxProviderServices {
    // The message bar's error kind; called only with a context that is still there.
    std::function<void(QWidget* context, const QString& text)> showErrorMessage;
    // The once-a-day rule-set refresh with the addresses of the last configuration.
    std::function<QCoro::Task<int>()> refreshRuleSets;
};

// The app-wide state of the VPN tunnel: the status as the host reports it, a busy flag while
// a start or stop is on its way, when the connection came up, and the service log. It turns
// connect and disconnect into core-channel calls and follows the host's status events.
class TlxProvider : public ui::ChangeNotifier, public ui::LifecycleObserver {
    Q_OBJECT
public:
    static constexpr Millis kPermissionGrantedPause{800};
    static constexpr Millis kRuleSetRefreshAfter{600'000};

    TlxProvider(CoreChannelClient& channelClient, TlxProviderServices services, QObject* parent = nullptr);
    ~TlxProvider() override;

    TunnelStatus status() const { return m_status.status; }
    // The status text as the host reported it, also one the enum does not know.
    QString reportedStatus() const { return m_status.text; }
    bool isBusy() const { return m_isBusy; }
    bool isIdle() const;
    QString statusText(const QWidget* context) const;
    QString actionText(const QWidget* context) const;
    QColor statusColor() const { return statusColorOf(m_status.status); }
    // Wall time in ms since the epoch when the current connection was first seen up.
    std::optional<std::int64_t> connectedAt() const { return m_connectedAt; }

    // Completes when the host has answered the start or stop request; the outcome comes later
    // as status events. `context` only shows messages; `config` is the encoded configuration.
    QCoro::Task<> toggleService(QWidget* context, std::optional<QString> config);
    QCoro::Task<bool> applyRouteMode(bool global);
    QCoro::Task<> pollStatus();
    void lifecycleStateChanged(ui::LifecycleState state) override;

    void armRuleSetTimer();
    void cancelRuleSetTimer();
    void refreshRuleSetsIfDue();
    QCoro::Task<> triggerRuleSetRefresh();

    // The log's own signal: a new line is no change of the tunnel.
    const ServiceLogBuffer* serviceLog() const { return &m_log; }
    void setLogWatched(bool watched) { m_log.setWatched(watched); }
    // One pull and read of the log now, watched or not.
    QCoro::Task<> readLogNow() { return m_log.tailLogFile(); }
    QStringList logLines() const { return m_log.logLines(); }
    QString exportLogs() const { return m_log.exportLogs(); }
    QCoro::Task<> clearLogs() { return m_log.clearLogs(); }

    void dispose();

private:
    void onStatusEvent(TunnelStatus status, const QString& text);
    void applyConnectionClock(bool started);
    void showError(QWidget* context, const QString& text) const;
    QCoro::Task<> toggle(QWidget* context, std::optional<QString> config);
    QCoro::Task<> resume();

    CoreChannelClient& m_channelClient;
    TlxProviderServices m_services;
    ReportedTunnelStatus m_status;
    bool m_isBusy = false;
    ServiceLogBuffer m_log;
    QMetaObject::Connection m_statusSubscription;
    std::optional<std::int64_t> m_connectedAt;
    bool m_ruleSetRefreshed = false;
    Timer m_ruleSetTimer;
    bool m_disposed = false;
};

}  // namespace qm
