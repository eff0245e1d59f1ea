#pragma once

#include "app/connection/cancel_token.h"
#include "app/connection/screens/country_probe_progress.h"
#include "app/connection/screens/route_mode_control.h"
#include "app/connection/screens/status_summary.h"
#include "app/connection/screens/usage_line.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "common/tunnel_status.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace qm {

class ApiProvider;
class ConnectFlow;
class ConnectionCard;
class ConnectionStage;
class GuestSignUpCard;
class MembershipExpiryWatch;
class ServiceLogPanel;
class SettingsStore;
class TlxProvider;
class WaitDialogWatch;
class ZoneRow;

// The home page: the connection stage (card, status, routing mode, zone, usage), the guest
// sign-up card and, when switched on, the service log. It keeps the waiting dialog, the
// membership-expiry watch and the refresh, and probes the servers once after its first frame.
class Dashboard : public ui::Page, public ui::LifecycleObserver {
    Q_OBJECT
public:
    static constexpr int kTitleFrom = 820;

    Dashboard();
    ~Dashboard() override;

    ConnectFlow* connectFlow() const { return m_flow; }
    const std::optional<CountryProbeProgress>& autoProbeProgress() const { return m_autoProbeProgress; }
    bool serversProbed() const { return m_serversProbed; }
    const std::optional<QString>& expandedSection() const { return m_expandedSection; }

    void updateWaitDialog();
    void checkMembershipExpiry();
    QCoro::Task<> loadAndProbeServers(bool force = false);
    QCoro::Task<> loadDashboardServers();
    QCoro::Task<> refreshDashboard();

    void lifecycleStateChanged(ui::LifecycleState state) override;

protected:
    void shown() override;
    void afterFirstFrame() override;
    void closed() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void rebuildPage();
    void rebuildConnection();
    void rebuildAccount();
    void rebuildHeader();
    void attachTlxProvider();
    void attachApiProvider();
    void onCardPressed();
    QString title() const;
    void tearDown();

    ConnectFlow* m_flow;
    WaitDialogWatch* m_wait;
    MembershipExpiryWatch* m_expiry;
    std::optional<QString> m_expandedSection;
    QPointer<TlxProvider> m_tlxProvider;
    QPointer<ApiProvider> m_apiProvider;
    std::optional<CountryProbeProgress> m_autoProbeProgress;
    bool m_serversProbed = false;
    std::shared_ptr<CancelToken> m_probeGroup;
    bool m_observingLifecycle = false;
    bool m_tornDown = false;
    // The status the card was last built with: a press is a disconnect when it was started.
    TunnelStatus m_cardStatus = TunnelStatus::stopped;

    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QWidget* m_headerSlot = nullptr;
    QString m_shownTitle;
    ConnectionCard* m_card = nullptr;
    std::optional<StatusSummary> m_summary;
    ZoneRow* m_zoneRow = nullptr;
    RouteModeControl m_routeMode;
    std::optional<UsageLine> m_usage;
    GuestSignUpCard* m_guestCard = nullptr;
    QWidget* m_logsHeading = nullptr;
    ServiceLogPanel* m_logPanel = nullptr;
};

}  // namespace qm
