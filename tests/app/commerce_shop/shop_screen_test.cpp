#include "app/commerce/bonus_card.h"
#include "app/commerce/collapsible_section.h"
#include "app/commerce/membership_card.h"
#include "app/commerce/plan_grid.h"
#include "app/commerce/shop_screen_state.h"
#include "app/shell/kit/adaptive_frame.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "tests/app/commerce_shop/shop_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class ShopScreenTest : public ShopFixture {};

TEST_F(ShopScreenTest, SignedOutUserSeesSignInPlansAndSignUpBonuses) {
    openShop();
    EXPECT_TRUE(findKey("shop-membership-signed-out-state"));
    for (const char* id : {"shop-product-1", "shop-product-2", "shop-product-3"}) EXPECT_TRUE(findKey(id)) << id;
    auto* monthly = findKey("shop-product-1");
    EXPECT_EQ(monthly->findChild<QLabel*>(QStringLiteral("shop-product-price"))->text(), QStringLiteral("A$9.99"));

    auto* bonuses = findKey<CollapsibleSection>("shop-bonus-section");
    EXPECT_FALSE(bonuses->isExpanded()) << "the bonus section starts closed";
    EXPECT_TRUE(findKey<CollapsibleSection>("shop-plans-section")->isExpanded()) << "the plans start open";
    EXPECT_TRUE(findKey("shop-bonus-share_bonus"));
    EXPECT_TRUE(findKey("shop-bonus-welcome_bonus"));
    EXPECT_FALSE(findKey("shop-bonus-refer_bonus")) << "the refer bonus is never shown";

    click(findKey("shop-sign-in"));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

}  // namespace
}  // namespace qm::test
