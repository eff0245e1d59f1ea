/*
 * Keeps the tunnel's status, busy flag and connection time in step with the host, and turns
 * connect and disconnect requests into host calls. News arrives on two paths, events pushed to
 * onStatusEvent and answers fetched by pollStatus, and both update the same members and notify the
 * listeners. The coroutines share those members with the event handler, so after a wait they look
 * again whether the object is still there before they touch them. The connection time leads to a
 * rule-set refresh once the tunnel has been up for ten minutes, started by a timer or, failing
 * that, on resume.
 */
#include "app/connection/tlx_provider.h"

#include "app/connection/core_channel_client.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "common/async.h"

#include <QPointer>
#include <QWidget>

namespace qm {
namespace {

bool isTransitional(TunnelStatus status) {
    return status == TunnelStatus::starting || status == TunnelStatus::stopping;
}

}  // namespace

QString statusTextOf(const AppLocalizations& texts, TunnelStatus status) {
    if (status == TunnelStatus::started) return texts.connected();
    if (status == TunnelStatus::starting) return texts.connecting();
    if (status == TunnelStatus::stopping) return texts.disconnecting();
    // Whatever is left, stopped and invalid included, reads as disconnected.
    return texts.disconnected();
}

QString actionTextOf(const AppLocalizations& texts, TunnelStatus status, bool busy) {
    if (status == TunnelStatus::starting) return texts.connecting();
    if (status == TunnelStatus::stopping) return texts.disconnecting();
    if (!busy) return status == TunnelStatus::started ? texts.disconnect() : texts.connect();
    // Busy while the status still rests: the request is out but no transition is reported yet, so
    // the old status tells the direction. Stopped and busy reads as connecting, started and busy
    // as disconnecting.
    return status == TunnelStatus::stopped || status == TunnelStatus::invalid ? texts.connecting() : texts.disconnecting();
}

QColor statusColorOf(TunnelStatus status) {
    if (status == TunnelStatus::started) return QColor::fromRgba(0xFF4CAF50);
    if (isTransitional(status)) return QColor::fromRgba(0xFFFF9800);
    return QColor::fromRgba(0xFFF44336);
}

TlxProvider::TlxProvider(CoreChannelClient& channelClient, TlxProviderServices services, QObject* parent)
    : ui::ChangeNotifier(parent), m_channelClient(channelClient), m_services(std::move(services)) {
    ui::addLifecycleObserver(this);
    m_statusSubscription = connect(&m_channelClient, &CoreChannelClient::statusEvent, this, &TlxProvider::onStatusEvent);
    // The event connection above comes first, so a change that arrives during this poll is seen,
    // and the poll then drops its own older answer.
    detach(pollStatus(), "pollStatus");
    // The callbacks hold the channel client itself, which therefore has to outlive the log's use
    // of them.
    detach(m_log.initLogFile([client = &m_channelClient] { return client->getLogFilePath(); },
                             [client = &m_channelClient] { return client->pullProviderLog(); }),
           "initLogFile");
}

TlxProvider::~TlxProvider() {
    // After dispose() this is the second removal; without dispose() it is the one that keeps the
    // observer list from pointing at a dead object.
    ui::removeLifecycleObserver(this);
}

bool TlxProvider::isIdle() const {
    return !m_isBusy && !isTransitional(m_status.status);
}

QString TlxProvider::statusText(const QWidget* context) const {
    const AppLocalizations* texts = catalogueOf(context);
    return texts ? statusTextOf(*texts, m_status.status) : QString();
}

QString TlxProvider::actionText(const QWidget* context) const {
    const AppLocalizations* texts = catalogueOf(context);
    return texts ? actionTextOf(*texts, m_status.status, m_isBusy) : QString();
}

void TlxProvider::onStatusEvent(TunnelStatus status, const QString& text) {
    if (m_disposed) return;
    // Read before the status is overwritten: a repeated started event must not restart the
    // connection time or the ten-minute timer.
    const bool wasStarted = m_status.status == TunnelStatus::started;
    m_status = {status, text};
    // The event decides the flag alone, so a resting status ends the busy phase that toggleService
    // began.
    m_isBusy = isTransitional(status);
    notifyListeners();
    if (status == TunnelStatus::started) {
        if (!wasStarted) applyConnectionClock(true);
    } else {
        applyConnectionClock(false);
    }
}

void TlxProvider::applyConnectionClock(bool started) {
    if (!started) {
        // An empty time stands for no connection: pollStatus starts the clock when it finds none,
        // and refreshRuleSetsIfDue does nothing without one.
        m_connectedAt.reset();
        cancelRuleSetTimer();
        return;
    }
    // This is when the app saw the tunnel up; for a tunnel already running at launch that is later
    // than its real start.
    m_connectedAt = Clock::instance().nowUtcMs();
    m_ruleSetRefreshed = false;
    armRuleSetTimer();
}

QCoro::Task<> TlxProvider::pollStatus() {
    QPointer guard(this);
    const ReportedTunnelStatus before = m_status;
    const ReportedTunnelStatus answer = co_await m_channelClient.getTlxStatus();
    // An event or a toggle moved on while the host answered: its news is newer than ours.
    if (!guard || m_disposed || m_isBusy || m_status != before) co_return;
    m_status = answer;
    m_isBusy = isTransitional(answer.status);
    if (answer.status != TunnelStatus::started) {
        applyConnectionClock(false);
    } else if (!m_connectedAt) {
        // Found up with no time set, as at launch. A connection that has its time keeps it, so a
        // poll on resume does not begin the ten minutes anew.
        applyConnectionClock(true);
    }
    notifyListeners();
}

QCoro::Task<> TlxProvider::toggleService(QWidget* context, std::optional<QString> config) {
    if (m_disposed || m_isBusy || isTransitional(m_status.status)) co_return;
    // Set before the first wait, so a second call returns at the check above until an event, a
    // refusal or an error clears the flag.
    m_isBusy = true;
    notifyListeners();
    QPointer guard(this);
    try {
        co_await toggle(context, std::move(config));
    } catch (...) {
        logEscaped("TlxProvider toggleService", std::current_exception());
        if (guard && !m_disposed) {
            m_isBusy = false;
            // From invalid the next toggle takes the start branch, just as from stopped.
            m_status = ReportedTunnelStatus::of(TunnelStatus::invalid);
            notifyListeners();
        }
    }
}

QCoro::Task<> TlxProvider::toggle(QWidget* rawContext, std::optional<QString> config) {
    QPointer guard(this);
    const auto alive = [&guard] { return guard && !guard->m_disposed; };
    // The view may close during one of the waits; the pointer then turns null and showError stays
    // silent.
    const QPointer<QWidget> context(rawContext);
    // Captures the bare object, so after a wait it may be called only once alive() has said yes.
    const auto endBusy = [this] {
        m_isBusy = false;
        notifyListeners();
    };

    if (m_status.status == TunnelStatus::stopped || m_status.status == TunnelStatus::invalid) {
        const bool permitted = co_await m_channelClient.checkTlxPermission();
        if (!alive()) co_return;
        if (!permitted) {
            const bool granted = co_await m_channelClient.requestTlxPermission();
            if (!alive()) co_return;
            if (!granted) {
                if (const auto* texts = catalogueOf(context)) showError(context, texts->servicePermissionRequired());
                co_return endBusy();
            }
            // The object can go away during this pause too, which is why alive() is asked again
            // right after it.
            co_await Clock::instance().sleep(kPermissionGrantedPause);
        }
        if (!alive()) co_return;
        if (!config || config->isEmpty()) {
            showError(context, QStringLiteral("Service configuration not available"));
            co_return endBusy();
        }
        const bool started = co_await m_channelClient.startTlx(*config);
        if (!alive()) co_return;
        if (!started) {
            if (const auto* texts = catalogueOf(context)) showError(context, texts->startServiceFailed());
            endBusy();
        }
        // Started: the status events that follow end the busy phase.
    } else if (m_status.status == TunnelStatus::started) {
        const bool stopping = co_await m_channelClient.stopTlx();
        // An accepted stop leaves the flag set for the coming status events to clear; a refused
        // one brings no event to wait for, so the flag is cleared here.
        if (alive() && !stopping) endBusy();
    } else {
        endBusy();
    }
}

void TlxProvider::showError(QWidget* context, const QString& text) const {
    if (context && m_services.showErrorMessage) m_services.showErrorMessage(context, text);
}

QCoro::Task<bool> TlxProvider::applyRouteMode(bool global) {
    // Without a running tunnel the choice is neither sent nor remembered here; the caller gets
    // false.
    if (m_disposed || m_status.status != TunnelStatus::started) co_return false;
    co_return co_await m_channelClient.selectOutbound(QStringLiteral("DomesticSplit"),
                                                      global ? QStringLiteral("Proxy") : QStringLiteral("direct-out"));
}

void TlxProvider::lifecycleStateChanged(ui::LifecycleState state) {
    if (state == ui::LifecycleState::resumed) detach(resume(), "TlxProvider resume");
}

QCoro::Task<> TlxProvider::resume() {
    QPointer guard(this);
    // Polling first lets a tunnel that went down in the meantime clear its connection time before
    // the due check.
    co_await pollStatus();
    if (guard) refreshRuleSetsIfDue();
}

void TlxProvider::armRuleSetTimer() {
    if (m_ruleSetTimer.isActive()) return;
    m_ruleSetTimer = Clock::instance().singleShot(kRuleSetRefreshAfter, [this] {
        // This shot is spent; an empty handle lets a later armRuleSetTimer start a new one.
        m_ruleSetTimer = {};
        if (m_disposed || m_status.status != TunnelStatus::started) return;
        m_ruleSetRefreshed = true;
        detach(triggerRuleSetRefresh(), "triggerRuleSetRefresh");
    });
}

void TlxProvider::cancelRuleSetTimer() {
    m_ruleSetTimer.cancel();
}

void TlxProvider::refreshRuleSetsIfDue() {
    if (m_disposed || m_status.status != TunnelStatus::started || m_ruleSetRefreshed || !m_connectedAt) return;
    // Wall time, not a timer: a computer that slept through the timer still counts the hours.
    if (Clock::instance().nowUtcMs() - *m_connectedAt < kRuleSetRefreshAfter.count()) return;
    // The timer's callback does not look at m_ruleSetRefreshed, so a timer left running would
    // refresh a second time.
    cancelRuleSetTimer();
    // Set before the refresh runs, so another resume meanwhile does not start a second one.
    m_ruleSetRefreshed = true;
    detach(triggerRuleSetRefresh(), "triggerRuleSetRefresh");
}

QCoro::Task<> TlxProvider::triggerRuleSetRefresh() {
    if (!m_services.refreshRuleSets) co_return;
    try {
        co_await m_services.refreshRuleSets();
    } catch (...) {
        // A failed refresh is tried again with the next connection; the user is not told.
        logEscaped("TlxProvider refreshRuleSets", std::current_exception());
    }
}

void TlxProvider::dispose() {
    // Comes first: coroutines still waiting find it set when they return and leave the state
    // alone.
    m_disposed = true;
    ui::removeLifecycleObserver(this);
    m_log.dispose();
    cancelRuleSetTimer();
    disconnect(m_statusSubscription);
    m_channelClient.closeStatusEvents();
    // Cuts off everything still connected to this object's own signals.
    disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace qm
