#pragma once

#include "app/commerce/shop_data.h"

#include <QPointer>

namespace qm {

class ApiProvider;

// The shop's data as the app-wide provider holds it.
class ProviderShopData final : public ShopData {
public:
    explicit ProviderShopData(ApiProvider& provider);

    bool isAuthenticated() const override;
    std::optional<Json> currentUser() const override;
    Json products() const override;
    Json bonuses() const override;

    // Each ends at once when the provider is gone.
    QCoro::Task<> loadShop() override;
    QCoro::Task<> refreshShop(bool force) override;
    QCoro::Task<> refreshMembership() override;
    QCoro::Task<> loadBonuses(bool force) override;

private:
    QPointer<ApiProvider> m_provider;
};

}  // namespace qm
