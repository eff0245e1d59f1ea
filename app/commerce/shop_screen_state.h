#pragma once

#include "common/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

class ShopData;

// The shop page's state while it is shown, and its rules for when to reload: an account
// change reloads the membership, a plan list without the two-year plan reloads the plans,
// empty lists reload at most every 30 s, and the refresh action reloads everything.
class ShopScreenState : public QObject {
    Q_OBJECT
public:
    // The page's data, looked up each time (none without a provider).
    using DataLookup = std::function<ShopData*()>;

    static constexpr Millis kRefreshLimit{30'000};
    static constexpr char kShopLocation[] = "/shop";

    explicit ShopScreenState(DataLookup data, QObject* parent = nullptr);

    bool initialised() const { return m_initialised; }
    bool plansExpanded() const { return m_plansExpanded; }
    bool bonusesExpanded() const { return m_bonusesExpanded; }
    const std::optional<QString>& lastIdentity() const { return m_lastIdentity; }

    // The page's first frame is drawn: from now on the resume and location handlers act.
    void markInitialised() { m_initialised = true; }
    // The page has left for good; pending reloads no longer redraw it.
    void markClosed() { m_shown = false; }
    bool isShown() const { return m_shown; }

    void togglePlans();
    void toggleBonuses();

    // Reloads what is stale.
    QCoro::Task<> refreshShopData(bool force = false);
    // The application is back in front. A share that counted since reloads only the bonuses.
    void refreshShopOnResume(bool shareCompleted);
    QCoro::Task<> reloadBonusesAfterShare();
    // The refresh button and pull-to-refresh: everything, whatever its age.
    QCoro::Task<> refreshShopNow();
    // The router's location changed: coming back to the shop from elsewhere reloads.
    void onShopLocationChange(const QString& location);

Q_SIGNALS:
    // Something the page shows may have changed.
    void redrawRequested();

private:
    void redraw();

    DataLookup m_data;
    bool m_initialised = false;
    bool m_shown = true;
    bool m_plansExpanded = true;
    bool m_bonusesExpanded = false;
    std::optional<QString> m_lastIdentity;
    std::optional<QString> m_lastLocation;
    std::optional<Millis> m_lastRefreshAt;
};

}  // namespace qm
