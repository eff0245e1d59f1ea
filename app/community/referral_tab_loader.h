#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <set>

namespace qm {

class ApiProvider;

// The provider operations the referral tabs load, as the page calls them.
struct ReferralLoads {
    std::function<bool()> isAuthenticated;
    std::function<QCoro::Task<>()> referralCode;
    std::function<QCoro::Task<>()> shortDomains;
    std::function<QCoro::Task<>()> rules;
    std::function<QCoro::Task<>()> downline;
    std::function<QCoro::Task<>(bool force)> commissions;

    static ReferralLoads of(ApiProvider* provider);
};

// Which data each referral tab loads and when: once per visit, marked when its loads end
// (the rewards tab marks the overview and network tabs as soon as it starts their loads).
class ReferralTabLoader {
public:
    static constexpr int kOverview = 0;
    static constexpr int kRewards = 1;
    static constexpr int kNetwork = 2;
    static constexpr int kEarnings = 3;

    const std::set<int>& loadedTabs() const { return *m_loaded; }
    void forgetAll() { m_loaded->clear(); }

    // Ends when the loads it started have ended; a load that ends after the loader is gone
    // marks nothing.
    QCoro::Task<> loadReferralTab(ReferralLoads loads, int index, bool force = false);

private:
    std::shared_ptr<std::set<int>> m_loaded = std::make_shared<std::set<int>>();
};

}  // namespace qm
