#pragma once

#include <optional>

namespace qm {

// What a press of the connect button knows so far. The optional facts are unknown until
// the step that finds them out has run; the latest one known says how far the press got.
struct ConnectFacts {
    bool wasStarted = false;  // the press is a disconnect
    bool pageShown = true;
    bool cardPresent = true;
    bool hasService = false;
    bool signedIn = false;
    bool member = false;
    bool membershipExpired = false;
    bool hasTunnel = false;
    std::optional<bool> online;
    std::optional<bool> membershipLapsed;   // after the refresh a lapsed membership gets
    std::optional<bool> hasConfiguration;   // after the fetch, with the last one as fall-back
    bool prepared = false;
    bool startRequested = false;
};

enum class ConnectStep {
    checkNetwork,
    leave,                      // the page or the card has gone: nothing more to do
    reportOffline,
    disconnect,
    reportServiceUnavailable,
    askToLogIn,
    activateMembership,         // no membership at all: to the shop
    checkMembership,            // refresh a lapsed-looking membership once
    renewMembership,            // still lapsed after the refresh: to the shop
    fetchConfiguration,
    abandonFetch,               // the card went while the configuration was fetched
    reportNoConfiguration,
    prepareConfiguration,
    abandonStart,               // nothing left to start the tunnel from
    startTunnel,
    verifyLater,                // the start was asked for: check it after a while
};

ConnectStep nextConnectStep(const ConnectFacts& facts);

}  // namespace qm
