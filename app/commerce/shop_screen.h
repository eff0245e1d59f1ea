#pragma once

#include "app/service/distribution_channel.h"
#include "app/kit/glue/deferred_rebuild.h"
#include "common/json.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "platform/toolkit/ui/page.h"

#include <memory>
#include <optional>

namespace qm {

class AdaptiveFrame;
class BonusList;
class ExpandableSectionCard;
class MembershipSection;
class ProviderShopData;
class ShopScreenState;

// The shop tab at "/shop": the header, the user's membership, the plans for sale and the
// bonuses. It shows what the app-wide provider holds and decides only when to ask it to
// reload: after the first frame, when the app comes back to the front, when the user comes
// back to the shop, and on the refresh button and pull-to-refresh.
class ShopScreen : public ui::Page, public ui::LifecycleObserver {
    Q_OBJECT
public:
    // The build kind decides whether a purchase asks for a quantity first (direct build).
    explicit ShopScreen(bool directBuild = isDirectBuild(), QWidget* parent = nullptr);
    ~ShopScreen() override;

    ShopScreenState* state() const { return m_state; }
    bool isStoreBuild() const { return !m_directBuild; }

    // The header's refresh button and pull-to-refresh.
    QCoro::Task<> refreshShopNow();

    void lifecycleStateChanged(ui::LifecycleState state) override;

protected:
    void shown() override;
    void afterFirstFrame() override;
    void closed() override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void redraw(bool force = false);
    void showPlans(bool force);
    void stopObserving();

    bool m_directBuild;
    ShopScreenState* m_state;
    std::unique_ptr<ProviderShopData> m_data;
    bool m_observing = false;
    DeferredRebuild m_rebuild{this, [this] { build(); }};
    ui::LifecycleState m_lifecycle = ui::LifecycleState::resumed;
    QWidget* m_content = nullptr;
    std::unique_ptr<MembershipSection> m_membership;
    ExpandableSectionCard* m_plans = nullptr;
    ExpandableSectionCard* m_bonuses = nullptr;
    std::unique_ptr<BonusList> m_bonusList;
    AdaptiveFrame* m_sections = nullptr;
    std::optional<Json> m_shownPlans;  // what the plan grid was built from
};

}  // namespace qm
