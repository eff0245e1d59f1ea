/*
 * Checks the membership's expiry on a timer and, when it has passed while the tunnel is started,
 * toggles the service, waits for the status to change and then warns the user. Two flags carry
 * state between checks: one keeps a second disconnect from starting while one runs, the other
 * holds back a repeated warning until a check finds the membership unexpired. A stop that is not
 * confirmed leaves the warning flag alone, so the next check tries again.
 */
#include "app/connection/screens/membership_expiry_watch.h"

#include "app/connection/screens/failure_text.h"
#include "app/connection/screens/membership_expiry.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/ui/page.h"

namespace qm {
namespace {

const Logger kLog(QStringLiteral("[Dashboard] "));
constexpr Millis kStopPoll{100};
constexpr int kStopPolls = 20;


}  // namespace

QCoro::Task<bool> waitForTunnelStop(std::function<TunnelStatus()> readStatus) {
    if (readStatus() != TunnelStatus::started) co_return true;
    for (int poll = 0; poll < kStopPolls; ++poll) {
        co_await Clock::instance().sleep(kStopPoll);
        if (readStatus() != TunnelStatus::started) co_return true;
    }
    co_return false;
}

MembershipExpiryWatch::MembershipExpiryWatch(ui::Page* page) : QObject(page), m_page(page) {}

void MembershipExpiryWatch::start() {
    m_expiryTimer = Clock::instance().repeating(kInterval, [this] { checkMembershipExpiry(); });
    checkMembershipExpiry();
}

void MembershipExpiryWatch::stop() { m_expiryTimer.cancel(); }

void MembershipExpiryWatch::checkMembershipExpiry() {
    if (!m_page || !m_page->isStillShown()) return;
    if (!hasExpired(membershipExpiryText(m_page))) {
        m_expiryNoticeShown = false;
        return;
    }
    TlxProvider* provider = findTlxProvider(m_page);
    if (!provider) return;
    if (provider->status() == TunnelStatus::started && !m_expiryDisconnectRunning) {
        // Set before the task starts, so a check that comes while the task is suspended does not
        // call toggleService() a second time.
        m_expiryDisconnectRunning = true;
        detach(disconnectOnExpiry(provider), "disconnectOnExpiry");
    }
}

QCoro::Task<> MembershipExpiryWatch::disconnectOnExpiry(QPointer<TlxProvider> provider) {
    QPointer guard(this);
    // The text is fetched before the first suspension, while the page is known to be shown; the
    // page may be gone by the time the notice is due.
    std::optional<QString> notice;
    if (m_page && m_page->isStillShown()) {
        if (const AppLocalizations* texts = catalogueOf(m_page)) notice = texts->membershipExpiredDisconnected();
    }
    bool stopped = false;
    try {
        if (provider) {
            auto stopping = provider->toggleService(nullptr, std::nullopt);
            co_await stopping;
        }
        // A provider destroyed during the wait reads as unknown, which is not started and so ends
        // the wait as a stop.
        auto waiting = waitForTunnelStop([provider] { return provider ? provider->status() : TunnelStatus::unknown; });
        stopped = co_await waiting;
    } catch (...) {
        kLog.info(QStringLiteral("expiry disconnect failed: ") + describeFailure(std::current_exception()));
        stopped = false;
    }
    // This object may have been destroyed during either wait, so the members are off limits until
    // the guard has been tested.
    if (!guard) co_return;
    m_expiryDisconnectRunning = false;
    if (!stopped) {
        kLog.info(QStringLiteral("expiry disconnect not confirmed (tunnel still STARTED); will retry on the next check"));
        co_return;
    }
    if (m_expiryNoticeShown || !notice) co_return;
    m_expiryNoticeShown = true;
    errorHaptic();
    showWarningMessage(nullptr, *notice, kNoticeDuration);
    auto refreshing = refreshMembershipAfterExpiry();
    co_await refreshing;
}

QCoro::Task<> MembershipExpiryWatch::refreshMembershipAfterExpiry() {
    if (!m_page || !m_page->isStillShown()) co_return;
    QPointer<ApiProvider> api = findApiProvider(m_page);
    if (!api || !api->isAuthenticated()) co_return;
    try {
        auto refreshing = api->refreshMembership();
        co_await refreshing;
    } catch (...) {
        kLog.info(QStringLiteral("membership refresh after expiry failed: ") + describeFailure(std::current_exception()));
    }
}

}  // namespace qm
