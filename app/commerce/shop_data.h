#pragma once

#include "common/json.h"

#include <QCoroTask>

#include <optional>

namespace qm {

// What the shop's refresh rules read of the app state and ask it to reload.
class ShopData {
public:
    virtual ~ShopData() = default;

    virtual bool isAuthenticated() const = 0;
    virtual std::optional<Json> currentUser() const = 0;
    virtual Json products() const = 0;
    virtual Json bonuses() const = 0;

    virtual QCoro::Task<> loadShop() = 0;
    virtual QCoro::Task<> refreshShop(bool force) = 0;
    virtual QCoro::Task<> refreshMembership() = 0;
    virtual QCoro::Task<> loadBonuses(bool force) = 0;
};

}  // namespace qm
