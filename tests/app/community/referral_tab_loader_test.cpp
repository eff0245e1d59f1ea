/*
 * Checks which loads each referral tab starts, in what order, and when a tab becomes marked as
 * loaded. The fake loads put their name on a call list and then wait at a gate, so a test can look
 * at the loader between the start of a load and its end. Opening the gates lets the waiting loads
 * finish. The call list is mostly compared as a whole, so a load left out, repeated or moved fails
 * the test.
 */
#include "app/community/referral_tab_loader.h"

#include "common/async.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

// Loads that record their calls and end only when the test lets them.
class FakeLoads {
public:
    // The lambdas hold this object's address, so it must outlive each load started from them.
    ReferralLoads loads() {
        ReferralLoads l;
        l.isAuthenticated = [this] { return signedIn; };
        l.referralCode = [this] { return run("code"); };
        l.shortDomains = [this] { return run("domains"); };
        l.rules = [this] { return run("rules"); };
        l.downline = [this] { return run("downline"); };
        // The force flag shows up in the call list as a "!" after the name.
        l.commissions = [this](bool force) { return run(force ? "commissions!" : "commissions"); };
        return l;
    }

    void finishAll() {
        for (auto& gate : gates) gate.complete();
        gates.clear();
    }

    bool signedIn = true;
    std::vector<std::string> calls;
    std::vector<Shared<void>> gates;

private:
    QCoro::Task<> run(std::string name) {
        // Recorded before the wait, so a load counts as called while it is still running.
        calls.push_back(name);
        Shared<void> gate;
        gates.push_back(gate);
        co_await gate;
    }
};

using Calls = std::vector<std::string>;

class ReferralTabLoaderTest : public testing::Test {
protected:
    Shared<void> load(int index, bool force = false) { return Shared<void>::run(loader.loadReferralTab(fake.loads(), index, force)); }
    void loadAndFinish(int index, bool force = false) {
        auto done = load(index, force);
        fake.finishAll();
        ASSERT_TRUE(done.isDone());
    }

    // Declared before the loader and so destroyed after it.
    FakeLoads fake;
    ReferralTabLoader loader;
};

TEST_F(ReferralTabLoaderTest, OverviewLoadsOnceAndIsMarkedWhenItsLoadsEnd) {
    auto first = load(0);
    EXPECT_EQ(fake.calls, (Calls{"code", "domains"}));
    EXPECT_FALSE(loader.loadedTabs().contains(0)) << "marked only when the loads end";
    fake.finishAll();
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(loader.loadedTabs().contains(0));
    loadAndFinish(0);
    EXPECT_EQ(fake.calls.size(), 2u) << "a loaded tab loads nothing again";
}

TEST_F(ReferralTabLoaderTest, RewardsAfterOverviewLoadsRulesAndDownlineAndMarksNetwork) {
    // With the code and domains already there, tab 1 adds only the rules and the downline. The
    // downline is what tab 2 shows, so opening tab 2 later calls nothing.
    loadAndFinish(0);
    fake.calls.clear();
    auto rewards = load(1);
    EXPECT_EQ(fake.calls, (Calls{"rules", "downline"}));
    EXPECT_TRUE(loader.loadedTabs().contains(2)) << "network is marked as soon as its load starts";
    fake.finishAll();
    fake.calls.clear();
    loadAndFinish(2);
    EXPECT_TRUE(fake.calls.empty());
}

// Tab 0 has no mark while its loads run, so tab 1 can't rely on it and asks for the code and
// domains itself.
TEST_F(ReferralTabLoaderTest, RewardsWhileOverviewStillLoadsLoadsTheCodeAgain) {
    auto overview = load(0);
    auto rewards = load(1);
    EXPECT_EQ(fake.calls, (Calls{"code", "domains", "code", "domains", "rules", "downline"}));
    fake.finishAll();
    EXPECT_EQ(loader.loadedTabs(), (std::set<int>{0, 1, 2}));
}

TEST_F(ReferralTabLoaderTest, RefreshForgetsEveryMarkAndForcesOnlyTheCommissions) {
    loadAndFinish(3);
    loadAndFinish(2);
    EXPECT_EQ(fake.calls, (Calls{"commissions", "downline"}));
    loader.forgetAll();
    loadAndFinish(3, true);
    EXPECT_EQ(fake.calls.back(), "commissions!");
    loadAndFinish(2, true);
    EXPECT_EQ(fake.calls.back(), "downline");
    fake.calls.clear();
    // Tab 2 was marked again by the forced load, so the downline is missing from this list.
    loadAndFinish(1);
    EXPECT_EQ(fake.calls, (Calls{"code", "domains", "rules"})) << "the code again after the marks were forgotten; network is loaded";
}

TEST_F(ReferralTabLoaderTest, SignedOutLoadsAndMarksNothing) {
    fake.signedIn = false;
    for (int tab = 0; tab < 4; ++tab) loadAndFinish(tab);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(loader.loadedTabs().empty());
}

TEST_F(ReferralTabLoaderTest, ALoadEndingAfterTheLoaderIsGoneMarksNothingElse) {
    auto loader2 = std::make_unique<ReferralTabLoader>();
    auto running = Shared<void>::run(loader2->loadReferralTab(fake.loads(), 2));
    loader2.reset();
    fake.finishAll();
    EXPECT_TRUE(running.isDone());
}

}  // namespace
}  // namespace qm
