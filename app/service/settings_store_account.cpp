/*
 * Clears the account's cached data from memory first and from the preferences after, carrying the
 * zone choice across.
 */
#include "app/service/settings_store.h"

namespace qm {

QCoro::Task<Result<void>> SettingsStore::clearAccountData() {
    // Copied before clearAllCaches() runs so it can be saved again after; a failure in either step
    // returns before the resets below.
    const auto zone = m_selectedZone;
    auto step = co_await clearAllCaches();
    if (!step) co_return step;
    if (zone) {
        if (step = co_await saveSelectedZone(zone); !step) co_return step;
    }
    m_cachedReferralStats.reset();
    m_cachedDownlineData.reset();
    m_cachedCommissionStats.reset();
    m_cachedCommissionHistory.reset();
    m_ticketLastSeen.clear();
    Q_EMIT changed();
    co_return co_await removeKeys("cached_referral_stats", "cached_downline_data", "cached_commission_stats", "cached_commission_history",
                                  "support_ticket_last_seen");
}

}  // namespace qm
