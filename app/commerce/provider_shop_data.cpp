/*
 * Forwards the shop's reads and reloads to the provider through a QPointer, which becomes null
 * when the provider is destroyed. From then on the reads answer as signed out, with no user and
 * empty lists.
 */
#include "app/commerce/provider_shop_data.h"

#include "app/service/api_provider.h"

namespace qm {

ProviderShopData::ProviderShopData(ApiProvider& provider) : m_provider(&provider) {}

bool ProviderShopData::isAuthenticated() const { return m_provider && m_provider->isAuthenticated(); }

std::optional<Json> ProviderShopData::currentUser() const {
    return m_provider ? m_provider->currentUser() : std::nullopt;
}

Json ProviderShopData::products() const { return m_provider ? m_provider->products() : Json::array(); }

Json ProviderShopData::bonuses() const { return m_provider ? m_provider->bonuses() : Json::array(); }

// The provider is checked once, before the await, and no member is read after it; the other
// reloads follow the same pattern.
QCoro::Task<> ProviderShopData::loadShop() {
    if (m_provider) co_await m_provider->loadShop();
}

QCoro::Task<> ProviderShopData::refreshShop(bool force) {
    if (m_provider) co_await m_provider->refreshShop(force);
}

QCoro::Task<> ProviderShopData::refreshMembership() {
    if (m_provider) co_await m_provider->refreshMembership();
}

QCoro::Task<> ProviderShopData::loadBonuses(bool force) {
    if (m_provider) co_await m_provider->loadBonuses(force);
}

}  // namespace qm
