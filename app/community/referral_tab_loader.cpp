/*
 * Decides which provider operations a referral tab needs and runs them once per visit unless
 * forced. ReferralLoads::of() wraps the operations in callables that hold a guarded pointer;
 * loadReferralTab() starts those for one tab and then waits for them. The set of loaded tabs is
 * shared, so a coroutine that outlives the loader still has a set to write to.
 */
#include "app/community/referral_tab_loader.h"

#include "app/service/api_provider.h"
#include "common/async.h"

#include <QPointer>

#include <vector>

namespace qm {

namespace {

// A provider gone before a load starts loads nothing.
QCoro::Task<> loadIfAlive(QPointer<ApiProvider> api, QCoro::Task<> (ApiProvider::*operation)()) {
    if (!api) co_return;
    auto load = (api.data()->*operation)();
    co_await std::move(load);
}

QCoro::Task<> loadCommissionsIfAlive(QPointer<ApiProvider> api, bool force) {
    if (!api) co_return;
    auto load = api->loadCommissions(force);
    co_await std::move(load);
}

}  // namespace

ReferralLoads ReferralLoads::of(ApiProvider* provider) {
    QPointer<ApiProvider> api(provider);
    const auto call = [api](QCoro::Task<> (ApiProvider::*operation)()) {
        return [api, operation] { return loadIfAlive(api, operation); };
    };
    ReferralLoads loads;
    // A missing provider counts as signed out, so loadReferralTab() ends before it starts
    // anything.
    loads.isAuthenticated = [api] { return api && api->isAuthenticated(); };
    loads.referralCode = call(&ApiProvider::loadReferralCode);
    loads.shortDomains = call(&ApiProvider::loadReferralShortDomains);
    loads.rules = call(&ApiProvider::loadReferralRules);
    loads.downline = call(&ApiProvider::loadDownline);
    loads.commissions = [api](bool force) { return loadCommissionsIfAlive(api, force); };
    return loads;
}

QCoro::Task<> ReferralTabLoader::loadReferralTab(ReferralLoads loads, int index, bool force) {
    if (!loads.isAuthenticated || !loads.isAuthenticated()) co_return;
    const std::shared_ptr<std::set<int>> loaded = m_loaded;
    if (!force && loaded->contains(index)) co_return;
    // Started together, in the table's order, then awaited together.
    std::vector<Shared<void>> running;
    switch (index) {
    case kOverview:
        running.push_back(Shared<void>::run(loads.referralCode()));
        running.push_back(Shared<void>::run(loads.shortDomains()));
        break;
    case kRewards:
        // Rewards also shows overview and network data. Marking those tabs before the wait keeps a
        // visit to them meanwhile from starting the same loads again.
        if (!loaded->contains(kOverview)) {
            running.push_back(Shared<void>::run(loads.referralCode()));
            running.push_back(Shared<void>::run(loads.shortDomains()));
            loaded->insert(kOverview);
        }
        running.push_back(Shared<void>::run(loads.rules()));
        if (!loaded->contains(kNetwork)) {
            running.push_back(Shared<void>::run(loads.downline()));
            loaded->insert(kNetwork);
        }
        break;
    case kNetwork: running.push_back(Shared<void>::run(loads.downline())); break;
    case kEarnings: running.push_back(Shared<void>::run(loads.commissions(force))); break;
    default: co_return;
    }
    // Each load has its own try, so one failure does not end the wait for the rest.
    for (const auto& load : running) {
        try {
            co_await load;
        } catch (...) {
            // The tab still counts as loaded.
            logEscaped("referral tab load", std::current_exception());
        }
    }
    loaded->insert(index);
}

}  // namespace qm
