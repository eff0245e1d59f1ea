/*
 * Checks the rules by which ShopScreenState decides what to reload, using a data source that
 * counts the calls instead of loading anything. The fixture installs a virtual clock, hands the
 * state a function that returns the data source, and runs refreshes to their end. A typical test
 * calls settled(), changes the account or the lists, fires a resume, a location change or a
 * refresh, and compares the counters. The handlers depend on markInitialised() having been called
 * first.
 */
#include "app/commerce/shop_data.h"
#include "app/commerce/shop_screen_state.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;

// Counts what the rules ask for; every reload ends at once.
class CountingShopData : public ShopData {
public:
    // These defaults give the rules no reason to reload: an account is signed in, one plan has a
    // period of 730, and the bonus list has an entry. Tests change one or more of them to provoke
    // a reload.
    bool signedIn = true;
    std::optional<Json> user = Json{{"id", "u1"}};
    // The second period is a double on purpose: 730.0 has to count as the two-year plan just as an
    // integer would.
    Json plans = Json::array({{{"id", "m"}, {"period", 30}}, {{"id", "t"}, {"period", 730.0}}});
    Json bonusList = Json::array({{{"name", "share_bonus"}}});

    int loadShopCalls = 0;
    int refreshShopCalls = 0;
    int forcedRefreshShopCalls = 0;
    int membershipCalls = 0;
    int forcedBonusLoads = 0;

    bool isAuthenticated() const override { return signedIn; }
    std::optional<Json> currentUser() const override { return user; }
    Json products() const override { return plans; }
    Json bonuses() const override { return bonusList; }

    QCoro::Task<> loadShop() override {
        ++loadShopCalls;
        co_return;
    }
    // A forced call raises both counters, so refreshShopCalls includes the forced ones.
    QCoro::Task<> refreshShop(bool force) override {
        ++refreshShopCalls;
        if (force) ++forcedRefreshShopCalls;
        co_return;
    }
    QCoro::Task<> refreshMembership() override {
        ++membershipCalls;
        co_return;
    }
    // An unforced bonus load leaves no trace, neither here nor in total().
    QCoro::Task<> loadBonuses(bool force) override {
        if (force) ++forcedBonusLoads;
        co_return;
    }

    // Leaves out forcedRefreshShopCalls, since those calls are already in refreshShopCalls and
    // would count twice.
    int total() const { return loadShopCalls + refreshShopCalls + membershipCalls + forcedBonusLoads; }
};

class ShopScreenStateTest : public testing::Test {
protected:
    ShopScreenStateTest() { Clock::setInstance(&clock); }
    // This body runs before the members are destroyed, so the global clock pointer is cleared
    // while the virtual clock still exists.
    ~ShopScreenStateTest() override { Clock::setInstance(nullptr); }

    // A page past its first frame, whose first refresh has recorded the account.
    void settled() {
        state.markInitialised();
        refresh();
        // Drops the counts of the first refresh, so that a test sees just what its own triggers
        // cause. The bonus counter is not reset.
        data.loadShopCalls = data.refreshShopCalls = data.forcedRefreshShopCalls = data.membershipCalls = 0;
    }

    // Blocks until the coroutine has finished, so the counters are final when it returns.
    void refresh(bool force = false) { QCoro::waitFor(state.refreshShopData(force)); }

    VirtualClock clock;
    CountingShopData data;
    // The state reads this pointer through its lambda, so a test can take the data away after the
    // state has been built.
    ShopData* available = &data;
    ShopScreenState state{[this] { return available; }};
};

TEST_F(ShopScreenStateTest, FreshListsWithTheTwoYearPlanAndTheSameAccountSendNothing) {
    state.markInitialised();
    refresh();
    EXPECT_EQ(data.loadShopCalls, 1);
    EXPECT_EQ(data.membershipCalls, 1) << "the first refresh loads the account's membership";
    EXPECT_EQ(state.lastIdentity(), QStringLiteral("u1"));

    // Comparing the sum catches an extra call of whichever counted kind, not just one of those
    // checked above.
    const int before = data.total();
    state.refreshShopOnResume(false);
    state.onShopLocationChange(QStringLiteral("/dashboard"));
    state.onShopLocationChange(QStringLiteral("/shop"));
    refresh();
    EXPECT_EQ(data.total(), before);
}

TEST_F(ShopScreenStateTest, AMissingTwoYearPlanReloadsThePlansOnEveryTriggerWithoutTheLimit) {
    // The period is the string "730" here, which does not count as the two-year plan.
    data.plans = Json::array({{{"id", "m"}, {"period", 30}}, {{"id", "t"}, {"period", "730"}}});
    settled();
    state.refreshShopOnResume(false);
    state.onShopLocationChange(QStringLiteral("/dashboard"));
    state.onShopLocationChange(QStringLiteral("/shop"));
    refresh();
    // Three triggers count: the resume, the return to /shop and the refresh. Going to /dashboard
    // adds nothing, and no time passes between them, so the 30 s limit plays no part.
    EXPECT_EQ(data.loadShopCalls, 3);
    EXPECT_EQ(data.forcedRefreshShopCalls, 3);
    EXPECT_EQ(data.membershipCalls, 0) << "the account did not change";
}

TEST_F(ShopScreenStateTest, AnEmptyListReloadsAtMostEveryThirtySeconds) {
    data.bonusList = Json::array();
    settled();
    EXPECT_EQ(data.loadShopCalls, 0) << "the first refresh started the 30 s";
    clock.advance(29'999ms);
    for (int i = 0; i < 3; ++i) state.refreshShopOnResume(false);
    EXPECT_EQ(data.loadShopCalls, 0);
    // This completes 30,000 ms since the first refresh. The first of the next three resumes
    // reloads and starts a new 30 s, which holds back the other two.
    clock.advance(1ms);
    for (int i = 0; i < 3; ++i) state.refreshShopOnResume(false);
    EXPECT_EQ(data.loadShopCalls, 1);
    EXPECT_EQ(data.refreshShopCalls, 0);

    data.plans = Json::array();
    clock.advance(5s);
    refresh();
    EXPECT_EQ(data.loadShopCalls, 1) << "an empty plan list waits the same 30 s";
    refresh(true);
    EXPECT_EQ(data.loadShopCalls, 2) << "a forced refresh is never held back";
}

TEST_F(ShopScreenStateTest, AnotherAccountReloadsTheMembershipAndSigningOutForgetsTheLastOne) {
    settled();
    // A numeric id is turned into text, so 42 becomes the identity "42".
    data.user = Json{{"id", 42}};
    refresh();
    EXPECT_EQ(data.membershipCalls, 1);
    EXPECT_EQ(state.lastIdentity(), QStringLiteral("42"));
    refresh();
    EXPECT_EQ(data.membershipCalls, 1);

    data.signedIn = false;
    refresh();
    EXPECT_EQ(data.membershipCalls, 1) << "never while signed out";
    EXPECT_EQ(state.lastIdentity(), std::nullopt);
    // Signing out cleared the identity, so even the same id 42 now counts as a change.
    data.signedIn = true;
    refresh();
    EXPECT_EQ(data.membershipCalls, 2) << "signing in again to the same account reloads it";
}

TEST_F(ShopScreenStateTest, AUserWithoutIdUuidOrEmailIsOneIdentity) {
    data.user = Json{{"name", "x"}};
    state.markInitialised();
    refresh();
    EXPECT_EQ(state.lastIdentity(), QStringLiteral("authenticated"));
    // Another name does not change the identity: both users map to "authenticated", and the
    // membership count stays at the 1 from the first refresh.
    data.user = Json{{"name", "y"}};
    refresh();
    EXPECT_EQ(data.membershipCalls, 1);
    // With both fields present the uuid wins over the email.
    data.user = Json{{"uuid", "abc"}, {"email", "a@b.test"}};
    refresh();
    EXPECT_EQ(state.lastIdentity(), QStringLiteral("abc"));
    data.user = Json{{"email", "a@b.test"}};
    refresh();
    EXPECT_EQ(state.lastIdentity(), QStringLiteral("a@b.test"));
}

TEST_F(ShopScreenStateTest, AShareSinceTheLastResumeReloadsOnlyTheBonuses) {
    data.plans = Json::array();
    settled();
    int redraws = 0;
    QObject::connect(&state, &ShopScreenState::redrawRequested, [&] { ++redraws; });
    // A minute is past the 30 s limit, so the empty plan list is due for a reload, and the share
    // has to hold it back.
    clock.advance(1min);
    state.refreshShopOnResume(true);
    EXPECT_EQ(data.forcedBonusLoads, 1);
    EXPECT_EQ(data.loadShopCalls, 0);
    EXPECT_EQ(redraws, 1);
    // The reload passed over above is still due: the resume after a share did not restart the 30
    // s.
    state.refreshShopOnResume(false);
    EXPECT_EQ(data.loadShopCalls, 1);
}

TEST_F(ShopScreenStateTest, BeforeTheFirstFrameAndAfterClosingTheHandlersDoNothing) {
    // With no plans a working handler would reload, so a total of 0 shows that the handlers were
    // really idle.
    data.plans = Json::array();
    state.refreshShopOnResume(false);
    state.refreshShopOnResume(true);
    state.onShopLocationChange(QStringLiteral("/dashboard"));
    state.onShopLocationChange(QStringLiteral("/shop"));
    EXPECT_EQ(data.total(), 0);

    state.markInitialised();
    state.markClosed();
    state.refreshShopOnResume(false);
    EXPECT_EQ(data.total(), 0);
}

TEST_F(ShopScreenStateTest, OnlyComingBackToTheShopFromElsewhereRefreshes) {
    // Without a two-year plan a refresh reloads regardless of the time limit, so each one that
    // happens shows in the count.
    data.plans = Json::array({{{"id", "m"}, {"period", 30}}});
    settled();
    state.onShopLocationChange(QStringLiteral("/shop"));
    EXPECT_EQ(data.loadShopCalls, 0) << "the first check only records the location";
    state.onShopLocationChange(QStringLiteral("/shop?tab=plans"));
    EXPECT_EQ(data.loadShopCalls, 0) << "both start with /shop";
    state.onShopLocationChange(QStringLiteral("/dashboard"));
    EXPECT_EQ(data.loadShopCalls, 0);
    state.onShopLocationChange(QStringLiteral("/shop"));
    EXPECT_EQ(data.loadShopCalls, 1);
}

TEST_F(ShopScreenStateTest, TheRefreshActionAlwaysReloadsEverything) {
    settled();
    for (int i = 0; i < 2; ++i) {
        QCoro::waitFor(state.refreshShopNow());
        // One second is far below 30 s, yet the second action reloads as fully as the first.
        clock.advance(1s);
    }
    EXPECT_EQ(data.forcedRefreshShopCalls, 2);
    EXPECT_EQ(data.loadShopCalls, 2);
    EXPECT_EQ(data.membershipCalls, 2);

    data.signedIn = false;
    QCoro::waitFor(state.refreshShopNow());
    EXPECT_EQ(data.forcedRefreshShopCalls, 3);
    EXPECT_EQ(data.membershipCalls, 2) << "no membership for a signed-out user";
}

TEST_F(ShopScreenStateTest, WithoutDataEverythingEndsAtOnceAndSectionsStartPlansOpen) {
    // The state gets a null data source from here on and has to cope with it; the section toggles
    // below work without data.
    available = nullptr;
    state.markInitialised();
    QCoro::waitFor(state.refreshShopNow());
    state.refreshShopOnResume(true);
    EXPECT_EQ(data.total(), 0);

    EXPECT_TRUE(state.plansExpanded());
    EXPECT_FALSE(state.bonusesExpanded());
    state.togglePlans();
    state.toggleBonuses();
    EXPECT_FALSE(state.plansExpanded());
    EXPECT_TRUE(state.bonusesExpanded());
}

}  // namespace
}  // namespace qm
