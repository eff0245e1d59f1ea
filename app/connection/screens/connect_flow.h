#pragma once

#include "app/connection/screens/zone_config_options.h"
#include "common/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace qm {

class SettingsStore;
namespace ui { class Page; }

// What the dashboard's connection controls do: connect and disconnect with the check 5 s
// after a start and its one retry with a fresh configuration, zone changes that restart a
// running tunnel, and routing-mode changes that never do. It writes its state only while
// its page is shown and tells the page through changed().
class ConnectFlow : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kVerifyDelay{5000};
    static constexpr Millis kStopPoll{200};
    static constexpr int kStopPolls = 20;

    explicit ConnectFlow(ui::Page* dashboard);

    bool connecting() const { return m_connecting; }
    bool verificationPending() const { return m_verificationPending; }
    bool routeChangeInProgress() const { return m_routeChangeInProgress; }
    const std::optional<QString>& lastConfig() const { return m_lastConfig; }
    const std::optional<QString>& pendingConfig() const { return m_pendingConfig; }
    const std::optional<QString>& pendingRetryConfig() const { return m_pendingRetryConfig; }

    // The connect button's handler; `context` is the card, `wasStarted` whether the tunnel
    // was up when the card was last built (the press is then a disconnect).
    QCoro::Task<> onConnectPressed(QWidget* context, bool wasStarted);
    QCoro::Task<bool> hasNetwork();
    // True when the membership has lapsed and one refresh did not change that.
    QCoro::Task<bool> ensureMembershipBeforeConnect();
    QCoro::Task<> verifyStartAndRetry();
    QCoro::Task<> verifyRetryStart();
    QCoro::Task<> applyZoneConfig(ZoneConfigOptions options);
    QCoro::Task<> changeRouteMode(bool global);
    QCoro::Task<> openZoneSheet(QWidget* context);

    void cancelTimers();

Q_SIGNALS:
    void changed();

private:
    bool isShown() const;
    bool isMounted(const QPointer<QWidget>& context) const;
    void navigate(QWidget* context, const QString& location) const;
    QCoro::Task<QString> prepare(QString config, std::optional<QString> zone);
    template <typename Write>
    void write(Write&& apply) {
        if (!isShown()) return;
        apply();
        Q_EMIT changed();
    }

    QPointer<ui::Page> m_page;
    bool m_connecting = false;
    bool m_verificationPending = false;
    bool m_routeChangeInProgress = false;
    std::optional<QString> m_lastConfig;
    std::optional<QString> m_pendingConfig;
    std::optional<QString> m_pendingRetryConfig;
    Timer m_verifyTimer;
    Timer m_retryVerifyTimer;
    // Of the last press: the card and the store its zone was read from.
    QPointer<QWidget> m_pressContext;
    QPointer<SettingsStore> m_pressStore;
};

}  // namespace qm
