/*
 * Checks nextConnectStep against a table in which each row gives the facts known at one moment of
 * a connection attempt and the step that must come next. The facts come from helpers that stack on
 * one another, ready, online, checked and fetched, each adding the answer the step before it was
 * waiting for. with() then bends single facts, to show what happens when something changes while a
 * step is running. One parameterised test compares the rows.
 */
#include "app/connection/screens/connect_step.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using enum ConnectStep;

// A signed-in member with a service and a tunnel, on a shown page, before anything is known.
ConnectFacts ready() {
    // Leaves online unset, which is not the same as false: these facts must give checkNetwork,
    // while the same facts with online = false must give reportOffline.
    return {.hasService = true, .signedIn = true, .member = true, .hasTunnel = true};
}

ConnectFacts online(ConnectFacts f = ready()) {
    f.online = true;
    return f;
}

// membershipLapsed has an unset state too. online() leaves it unset and expects checkMembership,
// checked(true) expects renewMembership and checked(false) expects fetchConfiguration, so false
// here is an answer and not a reset.
ConnectFacts checked(bool lapsed, ConnectFacts f = online()) {
    f.membershipLapsed = lapsed;
    return f;
}

// A found of false means the fetch ended with nothing and leads to reportNoConfiguration; if the
// fact stayed unset, the step would be fetchConfiguration.
ConnectFacts fetched(bool found, ConnectFacts f = checked(false)) {
    f.hasConfiguration = found;
    return f;
}

// Works on its own copy of the facts. The change has to take its parameter by reference, as the
// auto& lambdas do, or the facts would come back unaltered.
template <typename Change>
ConnectFacts with(ConnectFacts f, Change change) {
    change(f);
    return f;
}

struct StepCase {
    const char* name;
    ConnectFacts facts;
    ConnectStep expected;
};

// The same loss gives different steps depending on how far the attempt got. With the card gone the
// answer is leave after the network check, abandonFetch after the fetch, abandonStart once
// prepared, and verifyLater once the start was requested. A missing service is reported before the
// membership check but only leads to leave after it.
const StepCase kSteps[] = {
    {"NetworkIsCheckedFirst", ready(), checkNetwork},
    {"NetworkIsCheckedEvenWithThePageGone", with(ready(), [](auto& f) { f.pageShown = false; }), checkNetwork},
    {"PageClosedDuringTheNetworkCheck", with(online(), [](auto& f) { f.pageShown = false; }), leave},
    {"CardGoneDuringTheNetworkCheck", with(online(), [](auto& f) { f.cardPresent = false; }), leave},
    {"Offline", with(ready(), [](auto& f) { f.online = false; }), reportOffline},
    {"OfflineWhileStartedDoesNotDisconnect", with(ready(), [](auto& f) { f.online = false; f.wasStarted = true; }), reportOffline},
    {"StartedPressDisconnects", with(online(), [](auto& f) { f.wasStarted = true; }), disconnect},
    {"StartedPressDisconnectsWithoutAService", with(online(), [](auto& f) { f.wasStarted = true; f.hasService = false; }), disconnect},
    {"NoService", with(online(), [](auto& f) { f.hasService = false; }), reportServiceUnavailable},
    {"SignedOut", with(online(), [](auto& f) { f.signedIn = false; }), askToLogIn},
    {"SignedOutBeatsExpiredMembership", with(online(), [](auto& f) { f.signedIn = false; f.member = false; f.membershipExpired = true; }), askToLogIn},
    {"NoMembershipAndExpired", with(online(), [](auto& f) { f.member = false; f.membershipExpired = true; }), activateMembership},
    {"MemberFlagWithPastExpiryIsChecked", with(online(), [](auto& f) { f.membershipExpired = true; }), checkMembership},
    {"NoMemberFlagButNotExpiredIsChecked", with(online(), [](auto& f) { f.member = false; }), checkMembership},
    {"MemberIsChecked", online(), checkMembership},
    {"StillLapsed", checked(true), renewMembership},
    {"StillLapsedWithThePageGone", checked(true, with(online(), [](auto& f) { f.pageShown = false; })), leave},
    {"Renewed", checked(false), fetchConfiguration},
    {"RenewedWithTheCardGone", checked(false, with(online(), [](auto& f) { f.cardPresent = false; })), leave},
    {"RenewedButTheServiceWent", checked(false, with(online(), [](auto& f) { f.hasService = false; })), leave},
    {"SignedOutDuringTheCheckStillFetches", checked(false, with(online(), [](auto& f) { f.signedIn = false; })), fetchConfiguration},
    {"ConfigurationFound", fetched(true), prepareConfiguration},
    {"NoConfigurationAnywhere", fetched(false), reportNoConfiguration},
    {"CardGoneDuringTheFetch", fetched(true, with(checked(false), [](auto& f) { f.cardPresent = false; })), abandonFetch},
    {"PageClosedDuringAFetchThatFoundNothing", fetched(false, with(checked(false), [](auto& f) { f.pageShown = false; })), abandonFetch},
    {"Prepared", with(fetched(true), [](auto& f) { f.prepared = true; }), startTunnel},
    {"PreparedWithoutATunnel", with(fetched(true), [](auto& f) { f.prepared = true; f.hasTunnel = false; }), abandonStart},
    {"CardGoneDuringThePreparation", with(fetched(true), [](auto& f) { f.prepared = true; f.cardPresent = false; }), abandonStart},
    {"StartAsked", with(fetched(true), [](auto& f) { f.prepared = f.startRequested = true; }), verifyLater},
    {"StartAskedWithTheCardGoneIsStillChecked", with(fetched(true), [](auto& f) { f.prepared = f.startRequested = true; f.cardPresent = false; }), verifyLater},
    {"PageClosedDuringTheStart", with(fetched(true), [](auto& f) { f.prepared = f.startRequested = true; f.pageShown = false; }), leave},
};

class NextConnectStep : public testing::TestWithParam<StepCase> {};

TEST_P(NextConnectStep, FollowsTheFactsKnownSoFar) {
    const StepCase& c = GetParam();
    EXPECT_EQ(nextConnectStep(c.facts), c.expected);
}

// googletest builds the test names from this, so the names in the table must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, NextConnectStep, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
