/*
 * Compares what the shop data holds with what was loaded before, runs the loads that are due one
 * after another, and then asks the page to redraw. The data is looked up again before each later
 * load, because it may have gone during a wait, and a QPointer to this object ends a coroutine
 * whose state was deleted meanwhile.
 */
#include "app/commerce/shop_screen_state.h"

#include "app/commerce/shop_data.h"
#include "app/commerce/shop_refresh_rules.h"
#include "common/async.h"

#include <QPointer>

namespace qm {

ShopScreenState::ShopScreenState(DataLookup data, QObject* parent) : QObject(parent), m_data(std::move(data)) {}

void ShopScreenState::togglePlans() {
    m_plansExpanded = !m_plansExpanded;
    redraw();
}

void ShopScreenState::toggleBonuses() {
    m_bonusesExpanded = !m_bonusesExpanded;
    redraw();
}

void ShopScreenState::redraw() {
    if (m_shown) Q_EMIT redrawRequested();
}

QCoro::Task<> ShopScreenState::refreshShopData(bool force) {
    ShopData* data = m_data();
    if (!data) co_return;
    const bool signedIn = data->isAuthenticated();
    // Forgetting the identity on sign-out makes the same user count as changed at the next
    // sign-in, so the membership is loaded again.
    if (!signedIn) m_lastIdentity.reset();
    const QString identity = accountIdentity(data->currentUser());
    const bool identityChanged = accountIdentityChanged(identity, force, signedIn, m_lastIdentity);
    const Json products = data->products();
    const bool plansPresent = !products.empty();
    const bool bonusesPresent = !data->bonuses().empty();
    const bool twoYearMissing = plansPresent && !hasTwoYearPlan(products);
    if (!force && plansPresent && bonusesPresent && !identityChanged && !twoYearMissing) co_return;

    const Millis now = Clock::instance().monotonic();
    const bool onlyEmptyLists = !force && !identityChanged && !twoYearMissing;
    // With an empty bonus list and a refresh at 0 s, a resume at 12 s stops here and one at 30 s
    // goes on, since 30000 is not below the limit. A changed identity or a missing two-year plan
    // skips this wait.
    if (onlyEmptyLists && m_lastRefreshAt && now - *m_lastRefreshAt < kRefreshLimit) co_return;
    // Set before loading, so that calls arriving during the load are limited too.
    m_lastRefreshAt = now;

    QPointer guard(this);
    co_await data->loadShop();
    if (!guard) co_return;
    if (twoYearMissing) {
        if (!(data = m_data())) co_return;
        co_await data->refreshShop(true);
        if (!guard) co_return;
    }
    if (identityChanged) {
        if (!(data = m_data())) co_return;
        co_await data->refreshMembership();
        if (!guard) co_return;
        // Stored only after the membership call has returned; a run that ends earlier leaves the
        // change to be noticed next time.
        m_lastIdentity = identity;
    }
    redraw();
}

void ShopScreenState::refreshShopOnResume(bool shareCompleted) {
    if (!m_initialised || !m_shown) return;
    if (shareCompleted) {
        detach(reloadBonusesAfterShare(), "shop bonuses after share");
        return;
    }
    detach(refreshShopData(), "shop refresh on resume");
}

QCoro::Task<> ShopScreenState::reloadBonusesAfterShare() {
    ShopData* data = m_data();
    if (!data) co_return;
    QPointer guard(this);
    co_await data->loadBonuses(true);
    if (guard) redraw();
}

QCoro::Task<> ShopScreenState::refreshShopNow() {
    QPointer guard(this);
    if (ShopData* data = m_data()) {
        co_await data->refreshShop(true);
        if (!guard) co_return;
    }
    co_await refreshShopData(true);
}

void ShopScreenState::onShopLocationChange(const QString& location) {
    if (!m_initialised || !m_shown) return;
    const auto isShop = [](const QString& text) { return text.startsWith(QLatin1String(kShopLocation)); };
    // The first location is only recorded. Going from "/shop" to "/login" and back reloads, while
    // moving from "/shop" to a location below it does not.
    if (isShop(location) && m_lastLocation && !isShop(*m_lastLocation)) {
        detach(refreshShopData(), "shop refresh on return");
    }
    m_lastLocation = location;
}

}  // namespace qm
