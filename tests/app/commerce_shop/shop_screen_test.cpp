/*
 * Tests the shop page through a small running app: clicks go in, and the tests read back the drawn
 * widgets, the router's location, the message bars, the captured payments and the requests sent. A
 * test first chooses the build with directBuild, signs an account in and sets paymentAnswer, then
 * calls openShop(), because the page takes directBuild when it is built. Answers arrive while the
 * event loop runs and virtual time moves, so results are read after settleUi() or waitUntil(). The
 * last tests save pictures of the page in both themes.
 */
#include "app/commerce/bonus_card.h"
#include "app/kit/expandable_section_card.h"
#include "app/commerce/membership_card.h"
#include "app/commerce/plan_checkout_sheet.h"
#include "app/commerce/shop_screen_state.h"
#include "app/kit/text.h"
#include "app/community/notice_bell.h"
#include "app/community/share_completed_flag.h"
#include "app/kit/adaptive_frame.h"
#include "common/iso_time.h"
#include "platform/toolkit/ui/app_lifecycle.h"
#include "tests/app/commerce_shop/shop_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kOneDayMs = 86'400'000;

// Adds accounts and widget lookups to the fixture. The helpers are protected, so ShopLookTest
// wraps those that its table of accounts has to call from outside the class.
class ShopScreenTest : public ShopFixture {
protected:
    // Creates the guest through the API client, without a page. Code 0 means success; otherwise
    // the whole answer is printed.
    void signInGuest() {
        const Json answer = drive(api->createGuestAccount());
        EXPECT_EQ(answer["code"], 0) << answer.dump();
    }

    // Changes the backend's account in place, so it has to run before the shop loads the
    // membership. Just the date moves, two days back; the status stays as it was.
    static void expire(DemoBackend::Account& account) {
        account.membership["expired_at"] = formatIsoUtc(nowUtc() - 2 * kOneDayMs).toStdString();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a
    // timeout the result is null, so callers that use the card check it first.
    MembershipCard* waitForMembershipCard() {
        EXPECT_TRUE(waitUntil([this] { return findKey("shop-membership-card") != nullptr; })) << "no membership card";
        return findKey<MembershipCard>("shop-membership-card");
    }

    // Null while no checkout sheet is open, so tests also use it to ask whether one is.
    PlanCheckoutSheet* checkoutSheet() const { return findKey<PlanCheckoutSheet>("plan-checkout-sheet"); }

    // Searches inside the given widget, so a price comes from that card and not from its
    // neighbour. A missing widget or label gives an empty string, which fails the comparison
    // instead of crashing.
    QString labelText(QWidget* in, const char* key) const {
        auto* label = in ? in->findChild<QLabel*>(QString::fromLatin1(key)) : nullptr;
        return label ? label->text() : QString();
    }
};

TEST_F(ShopScreenTest, SignedOutUserSeesSignInPlansAndSignUpBonuses) {
    openShop();
    EXPECT_TRUE(findKey("shop-membership-signed-out-state"));
    auto* header = findKey("brand-header");
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->findChild<NoticeBell*>()) << "the header carries the notice bell";
    for (const char* id : {"shop-product-1", "shop-product-2", "shop-product-3"}) EXPECT_TRUE(findKey(id)) << id;
    EXPECT_EQ(labelText(findKey("shop-product-1"), "shop-product-price"), QStringLiteral("A$9.99"))
        << "the direct build's table price";

    auto* bonuses = findKey<ExpandableSectionCard>("shop-bonus-section");
    EXPECT_FALSE(bonuses->isExpanded()) << "the bonus section starts closed";
    EXPECT_TRUE(findKey<ExpandableSectionCard>("shop-plans-section")->isExpanded()) << "the plans start open";
    EXPECT_TRUE(findKey("shop-bonus-share_bonus"));
    EXPECT_TRUE(findKey("shop-bonus-welcome_bonus"));
    EXPECT_FALSE(findKey("shop-bonus-refer_bonus")) << "the refer bonus is never shown";

    // The cards are found even while the section is closed, but a real click needs them visible.
    // click() already runs 6 steps of 50 ms, and the next line adds another 300 ms for the section
    // to open.
    click(bonuses->header());
    settleUi(6);
    click(findKey("shop-bonus-welcome_bonus"));
    EXPECT_EQ(router->location(), QStringLiteral("/register")) << "a signed-out bonus leads to registration";
    EXPECT_EQ(requestCount("POST", "/v1/bonus"), 0u);
    // Goes back to the shop for the next tap. The 30 steps after it move virtual time on by 1.5 s.
    router->pop();
    settleUi();
    auto* startBar = findKey("shop-bonus-share_bonus")->findChild<QWidget*>(QStringLiteral("shop-bonus-get-started"));
    ASSERT_TRUE(startBar);
    click(startBar);
    EXPECT_EQ(router->location(), QStringLiteral("/register")) << "the card's start bar is a tap on the card";
    router->pop();
    settleUi();
    click(findKey("shop-sign-in"));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(ShopScreenTest, AnotherLanguageRedrawsWithItsPricePrefix) {
    openShop();
    // As the app root applies a language: the catalogue first, then the price prefixes.
    scope->setLocale(AppLocale(QStringLiteral("zh")));
    refreshCurrencyDisplay(scope->catalogue());
    settleUi();
    EXPECT_EQ(labelText(findKey("shop-product-1"), "shop-product-price"), QStringLiteral("澳幣 9.99"))
        << "the cards are drawn again with the new language's prefix";
}

TEST_F(ShopScreenTest, SectionsOpenAndCloseOverTwoHundredMilliseconds) {
    openShop();
    auto* bonuses = findKey<ExpandableSectionCard>("shop-bonus-section");
    // A plain mouse click, because click() would move time on by 300 ms and the 200 ms animation
    // would be over before it could be measured.
    QTest::mouseClick(bonuses->header(), Qt::LeftButton, {}, bonuses->header()->rect().center());
    EXPECT_TRUE(shop()->state()->bonusesExpanded());
    // Half of the 200 ms. The wide bounds of 0.2 and 0.8 leave room for an animation curve that is
    // not linear.
    clock.advance(100ms);
    QTest::qWait(2);
    EXPECT_GT(bonuses->openness(), 0.2);
    EXPECT_LT(bonuses->openness(), 0.8);
    // Brings the total to 220 ms, just past the end, so the section has to be fully open.
    clock.advance(120ms);
    QTest::qWait(2);
    EXPECT_DOUBLE_EQ(bonuses->openness(), 1);

    auto* plans = findKey<ExpandableSectionCard>("shop-plans-section");
    click(plans->header());
    settleUi(6);
    EXPECT_FALSE(shop()->state()->plansExpanded());
    EXPECT_DOUBLE_EQ(plans->openness(), 0);
    // A closed section keeps its cards and hides them, so the card is still found.
    EXPECT_FALSE(findKey("shop-product-1")->isVisible());
}

TEST_F(ShopScreenTest, PlansAndBonusesStandSideBySideFromAFrameOf1120) {
    openShop();
    auto* frame = findKey<AdaptiveFrame>("shop-sections");
    setSize(1000, 860);
    // The limit applies to the frame, not the window. Measuring the difference once lets the loop
    // pick window widths that give frames of exactly 1119 and 1120; the ASSERT below confirms that
    // the margins did not change with the size.
    const int margins = 1000 - frame->width();  // the page's sides around the sections
    for (int wanted : {1119, 1120}) {
        setSize(wanted + margins, 860);
        ASSERT_EQ(frame->width(), wanted);
        EXPECT_EQ(frame->isStacked(), wanted < 1120) << wanted;
    }
}

// paymentAnswer stays empty, so the test's payment sheet ends as if the user had left it without
// paying.
TEST_F(ShopScreenTest, StoreBuildPaysForOnePeriodAtOnce) {
    directBuild = false;
    signedIn();
    openShop();
    EXPECT_EQ(labelText(findKey("shop-product-1"), "shop-product-price"), QStringLiteral("A$9.99"))
        << "no table price for the store build: the plan's own";
    click(findKey("shop-product-2"));
    // click() moves time on by 300 ms, so this tap comes 300 ms after the first one and still must
    // not start a second payment.
    click(findKey("shop-product-2"));
    settleUi();
    EXPECT_FALSE(checkoutSheet()) << "the store build never asks for a quantity";
    ASSERT_EQ(payments.size(), 1u) << "two quick taps start one payment";
    EXPECT_EQ(payments[0].orderQuantity, 1);
    // The plan's price for one period, in cents: A$89.99.
    EXPECT_EQ(payments[0].amountCents, 8999);
    EXPECT_EQ(payments[0].order["id"], "2");
    EXPECT_EQ(payments[0].order["quantity"], 1);
    EXPECT_EQ(payments[0].order["apple_sku"], "QM_YEA") << "no store id of ours for \"Yearly\"";
    EXPECT_TRUE(messages.isEmpty()) << "leaving the payment sheet unpaid says nothing";
    EXPECT_EQ(requestCount("GET", "/v1/order"), 0u) << "and reloads nothing";
}

TEST_F(ShopScreenTest, DirectBuildAsksForTheQuantityAndChargesTheTablePrice) {
    signedIn();
    paymentAnswer = Json{{"success", true}};
    openShop();
    click(findKey("shop-product-1"));
    auto* sheet = checkoutSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelText(sheet, "checkout-plan-name"), QStringLiteral("Monthly Package"));
    click(sheet->findChild<QWidget*>(QStringLiteral("checkout-pick-6")));
    // Six periods at 999 cents make 5994 cents, shown as A$59.94.
    EXPECT_EQ(labelText(sheet, "checkout-total"), QStringLiteral("A$59.94"));
    // Opening the shop already asks for the membership, so the reload after the purchase is
    // measured against this count.
    const std::size_t membershipBefore = requestCount("GET", "/v1/member");
    click(sheet->findChild<QWidget*>(QStringLiteral("checkout-purchase")));
    settleUi();
    EXPECT_FALSE(checkoutSheet()) << "the shop closes the checkout sheet";
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].orderQuantity, 6);
    EXPECT_EQ(payments[0].amountCents, 6 * 999);
    EXPECT_EQ(payments[0].order["quantity"], 6);
    // The order carries the price of one period, while amountCents above is the total.
    EXPECT_EQ(payments[0].order["displayPrice"], 999);

    ASSERT_TRUE(waitUntil([this] { return messages.contains(QStringLiteral("Purchase successful")); }));
    EXPECT_GE(requestCount("GET", "/v1/member"), membershipBefore + 1);
    EXPECT_GE(requestCount("GET", "/v1/order"), 1u);
    EXPECT_GE(requestCount("GET", "/v1/wallet"), 1u);
    EXPECT_EQ(router->location(), QStringLiteral("/shop")) << "no cashback: the user stays in the shop";
}

TEST_F(ShopScreenTest, CashbackEndsOnTheWallet) {
    directBuild = false;
    signedIn();
    // The cashback_credited entry is what sends the user to the wallet; the test above pays
    // without it and stays in the shop.
    paymentAnswer = Json{{"success", true}, {"cashback_credited", true}};
    openShop();
    click(findKey("shop-product-1"));
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/wallet"); }))
        << payments.size() << " " << messages.join(u'|').toStdString() << " " << router->location().toStdString();
    // The success message is shown as well, not replaced by the change of page.
    EXPECT_TRUE(messages.contains(QStringLiteral("Purchase successful")));
}

TEST_F(ShopScreenTest, SignedOutPurchaseAsksToSignInFirst) {
    directBuild = false;
    openShop();
    click(findKey("shop-product-3"));
    settleUi();
    EXPECT_TRUE(payments.empty());
    // Compares the whole list, so an additional message bar would fail the test too.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please login first to purchase packages")});
}

TEST_F(ShopScreenTest, GuestLinksAnAccountBeforePaying) {
    directBuild = false;
    signInGuest();
    paymentAnswer = Json{{"success", true}};
    openShop();

    click(findKey("shop-product-1"));
    auto* dialog = findKey("guest-account-dialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(labelText(dialog, "guest-account-content").contains(QStringLiteral("\n\nBefore you pay, link a username")));
    click(dialog->findChild<QWidget*>(QStringLiteral("guest-account-cancel")));
    settleUi();
    EXPECT_TRUE(payments.empty()) << "a guest who cancels buys nothing";
    EXPECT_EQ(router->location(), QStringLiteral("/shop"));

    // Puts more time between two taps on the same card, so that the tap guard does not swallow the
    // second one.
    clock.advance(2s);
    click(findKey("shop-product-1"));
    click(findKey("guest-account-dialog")->findChild<QWidget*>(QStringLiteral("guest-account-create")));
    // The query tells the registration page that a purchase led to it; nothing may be paid while
    // that page is open.
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/register?from=purchase"); }));
    EXPECT_TRUE(payments.empty());

    // Registered: the account is no guest any more when the registration page closes.
    signedIn(QStringLiteral("grace@example.test"));
    // The plan is not tapped again: the purchase that was waiting for the registration page goes
    // on by itself once the page closes, still for product 1.
    router->pop();
    ASSERT_TRUE(waitUntil([this] { return !payments.empty(); }));
    EXPECT_EQ(payments[0].order["id"], "1");
}

TEST_F(ShopScreenTest, GuestStillAGuestAfterRegistrationBuysNothing) {
    directBuild = false;
    signInGuest();
    paymentAnswer = Json{{"success", true}};
    openShop();
    click(findKey("shop-product-1"));
    click(findKey("guest-account-dialog")->findChild<QWidget*>(QStringLiteral("guest-account-create")));
    ASSERT_TRUE(waitUntil([this] { return router->location() == QLatin1String("/register?from=purchase"); }));
    // Nobody signed in before the page closed, so the account is still a guest and the waiting
    // purchase ends here. paymentAnswer would have let it succeed, which makes the empty payments
    // list meaningful.
    router->pop();
    settleUi();
    EXPECT_TRUE(payments.empty());
}

TEST_F(ShopScreenTest, ExpiredMembershipRenewsTheDearestLongestPlan) {
    // signedIn() returns the backend's account, which is expired before the shop opens and asks
    // for it.
    expire(signedIn());
    openShop();
    MembershipCard* card = waitForMembershipCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->kind(), MembershipCard::Kind::expired);
    EXPECT_EQ(labelText(card, "shop-membership-title"), QStringLiteral("Active Membership"))
        << "the status still reads active";
    EXPECT_TRUE(labelText(card, "shop-membership-expiry").startsWith(QStringLiteral("Expired on ")));
    // No plan is tapped: the card itself picks the one to renew, and the direct build then opens
    // the checkout sheet for it.
    click(card->findChild<QWidget*>(QStringLiteral("shop-membership-renew")));
    auto* sheet = checkoutSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelText(sheet, "checkout-plan-name"), QStringLiteral("2 Year Package"));
}

TEST_F(ShopScreenTest, TrialShowsTimeLeftAndUpgradesToTheDearestPlan) {
    directBuild = false;
    signInGuest();
    openShop();
    MembershipCard* card = waitForMembershipCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->kind(), MembershipCard::Kind::trial);
    // Checks just the ending, since the number of hours left depends on the time of the run.
    EXPECT_TRUE(labelText(card, "shop-membership-remaining").endsWith(QStringLiteral("h remaining")))
        << labelText(card, "shop-membership-remaining").toStdString();
    click(card->findChild<QWidget*>(QStringLiteral("shop-membership-upgrade")));
    ASSERT_TRUE(findKey("guest-account-dialog")) << "the upgrade goes the purchase road, a guest first links an account";
}

TEST_F(ShopScreenTest, ClaimingABonusSendsOneClaimAndSaysSo) {
    signedIn();
    openShop();
    click(findKey<ExpandableSectionCard>("shop-bonus-section")->header());
    settleUi();
    auto* welcome = findKey("shop-bonus-welcome_bonus");
    ASSERT_TRUE(welcome);
    // Two plain clicks with no virtual time between them; click() would put 300 ms between the
    // two.
    QTest::mouseClick(welcome, Qt::LeftButton);
    QTest::mouseClick(welcome, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return messages.contains(QStringLiteral("Bonus claimed successfully!")); }));
    EXPECT_EQ(requestCount("POST", "/v1/bonus"), 1u) << "two taps within 500 ms claim once";

    ASSERT_TRUE(waitUntil([this] {
        // Looks the card up again on each pass, so the check does not rely on the earlier pointer
        // outliving a redraw.
        auto* card = findKey<BonusCard>("shop-bonus-welcome_bonus");
        return card && !card->isTappable();
    })) << "the claimed card can no longer be tapped";
}

TEST_F(ShopScreenTest, TheShareBonusOpensItsInformationSheetNotAClaim) {
    signedIn();
    openShop();
    click(findKey<ExpandableSectionCard>("shop-bonus-section")->header());
    settleUi();
    click(findKey("shop-bonus-share_bonus"));
    settleUi();
    ASSERT_TRUE(findKey("share-bonus-info"));
    EXPECT_EQ(requestCount("POST", "/v1/bonus"), 0u);
    click(findKey("share-bonus-info-share"));
    settleUi();
    EXPECT_FALSE(findKey("share-bonus-info")) << "the share action closes the information sheet";
    // One overlay in total: the information sheet is gone before the share sheet is counted.
    ASSERT_EQ(overlays().size(), 1);
    EXPECT_EQ(overlays().front()->content()->objectName(), QStringLiteral("share-bonus-sheet"))
        << "and opens the share-for-bonus sheet";
}

TEST_F(ShopScreenTest, AShareThatCountedReloadsOnlyTheBonusesOnResume) {
    signedIn();
    openShop();
    settleUi();
    // Both counts are taken after the page has settled, so the requests made by opening it are not
    // mistaken for a reload.
    const std::size_t products = requestCount("POST", "/v1/public/product");
    const std::size_t bonuses = requestCount("GET", "/v1/bonus");
    // Sets the flag by hand in place of a finished share; the resume below has to read it and
    // clear it.
    shareCompletedFlag = true;
    auto* lifecycle = ui::AppLifecycle::instance();
    // The app has to leave the resumed state first, so that setting it again is a real change.
    lifecycle->setState(ui::LifecycleState::hidden);
    lifecycle->setState(ui::LifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/v1/bonus") > bonuses; }));
    EXPECT_FALSE(shareCompletedFlag) << "the shop takes the flag down";
    EXPECT_EQ(requestCount("POST", "/v1/public/product"), products);
}

TEST_F(ShopScreenTest, EveryTriggerReloadsAPlanListWithoutTheTwoYearPlan) {
    // Replaces the backend's product answer with a single 30-day plan. This has to be in place
    // before openShop(), so that the first load already lacks the two-year plan.
    service.on({"POST", "/v1/public/product"}, FakeService::json(0, QStringLiteral("ok"),
        Json{{"products", Json::array({{{"id", 1}, {"name", "Monthly"}, {"price", 999}, {"period", 30}}})}}));
    signedIn();
    openShop();
    settleUi();
    const auto products = [this] { return requestCount("POST", "/v1/public/product"); };
    // Read again after each trigger has settled, so that every wait below proves a new request and
    // not a late one from the step before.
    std::size_t count = products();

    auto* lifecycle = ui::AppLifecycle::instance();
    lifecycle->setState(ui::LifecycleState::hidden);
    lifecycle->setState(ui::LifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return products() > count; })) << "coming back to the app reloads";
    settleUi();
    count = products();

    // Leaving comes first because a location change reloads only when it leads back to the shop.
    router->go(QStringLiteral("/dashboard"));
    settleUi();
    EXPECT_EQ(products(), count) << "leaving the shop reloads nothing";
    router->go(QStringLiteral("/shop"));
    ASSERT_TRUE(waitUntil([&] { return products() > count; })) << "coming back to the shop reloads";
    settleUi();
    count = products();

    const std::size_t members = requestCount("GET", "/v1/member");
    click(findKey("shop-refresh"));
    ASSERT_TRUE(waitUntil([&] { return products() > count && requestCount("GET", "/v1/member") > members; }))
        << "the refresh button reloads the plans and the membership";
}

TEST_F(ShopScreenTest, AnotherAccountOnResumeReloadsTheMembership) {
    signedIn();
    openShop();
    waitForMembershipCard();
    settleUi();
    const std::size_t members = requestCount("GET", "/v1/member");
    auto* lifecycle = ui::AppLifecycle::instance();
    lifecycle->setState(ui::LifecycleState::hidden);
    lifecycle->setState(ui::LifecycleState::resumed);
    settleUi();
    EXPECT_EQ(requestCount("GET", "/v1/member"), members) << "same account, full lists: nothing to reload";

    // Switches the account while the page stays open. The page notices at the next resume, when
    // the identity differs from the one it recorded.
    signedIn(QStringLiteral("grace@example.test"));
    lifecycle->setState(ui::LifecycleState::hidden);
    lifecycle->setState(ui::LifecycleState::resumed);
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/v1/member") > members; }));
    EXPECT_NE(shop()->state()->lastIdentity(), std::nullopt);
}

// The theme is held as a function and made when a test needs it, not while the static tables are
// being set up.
struct Look {
    const char* name;
    AppTheme (*theme)();
};
// One row of the picture tests. The name becomes part of the test name and of the file name, so it
// has to be unique and made of letters, digits and underscores.
struct Account {
    const char* name;
    void (*prepare)(ShopScreenTest&);
    const char* waitFor;  // the view that shows the account is drawn
};

const Look kLooks[] = {{"light", &lightTheme}, {"dark", &darkTheme}};
const std::pair<const char*, int> kWidths[] = {{"narrow", 420}, {"wide", 1280}};

// Public wrappers, because the lambdas in the table below are not members and cannot reach the
// protected helpers.
class ShopLookTest : public ShopScreenTest, public testing::WithParamInterface<Account> {
public:
    void prepareGuest() { signInGuest(); }
    void prepareActive() { signedIn(); }
    void prepareExpired() { expire(signedIn()); }
};

// The lambdas take the base class, since Account is declared before ShopLookTest. The casts down
// are valid because prepare is called only from a ShopLookTest, with the test itself.
const Account kAccounts[] = {
    {"signed_out", [](ShopScreenTest&) {}, "shop-membership-signed-out-state"},
    {"guest", [](ShopScreenTest& t) { static_cast<ShopLookTest&>(t).prepareGuest(); }, "shop-membership-card"},
    {"active", [](ShopScreenTest& t) { static_cast<ShopLookTest&>(t).prepareActive(); }, "shop-membership-card"},
    {"expired", [](ShopScreenTest& t) { static_cast<ShopLookTest&>(t).prepareExpired(); }, "shop-membership-card"},
};

// Saves four pictures for each account, two themes by two widths, under names such as
// shop_guest_dark_wide.
TEST_P(ShopLookTest, RendersInBothThemesNarrowAndWide) {
    const Account& account = GetParam();
    account.prepare(*this);
    openShop();
    // The plans can be drawn before the membership has arrived, so the view that belongs to the
    // account is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return findKey(account.waitFor) != nullptr; }));
    click(findKey<ExpandableSectionCard>("shop-bonus-section")->header());
    for (const Look& look : kLooks) {
        // Switches without animation, so that no picture catches a mix of the two themes.
        ActiveTheme::instance().setTheme(look.theme(), ui::Animate::No);
        for (const auto& [size, width] : kWidths) {
            setSize(width, 900);
            shoot(*root, QStringLiteral("shop_%1_%2_%3").arg(QLatin1String(account.name), QLatin1String(look.name),
                                                              QLatin1String(size)));
        }
    }
}

// Names each test after its account instead of a number, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Accounts, ShopLookTest, testing::ValuesIn(kAccounts),
                         [](const auto& info) { return std::string(info.param.name); });

// Nobody is signed in here: the direct build opens the checkout sheet for a signed-out user too.
TEST_F(ShopScreenTest, RendersTheCheckoutSheet) {
    setSize(420, 1000);
    openShop();
    for (const Look& look : kLooks) {
        ActiveTheme::instance().setTheme(look.theme(), ui::Animate::No);
        // The second round taps the same card again, so time moves on first to get past the tap
        // guard.
        clock.advance(1s);
        click(findKey("shop-product-1"));
        ASSERT_TRUE(checkoutSheet());
        click(checkoutSheet()->findChild<QWidget*>(QStringLiteral("checkout-pick-3")));
        shoot(*root, QStringLiteral("shop_checkout_%1").arg(QLatin1String(look.name)));
        // Closes the sheet so that the next round opens a new one under the other theme.
        click(checkoutSheet()->findChild<QWidget*>(QStringLiteral("checkout-close")));
        settleUi(10);
    }
}

}  // namespace
}  // namespace qm::test
