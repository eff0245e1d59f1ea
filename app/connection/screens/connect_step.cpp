/*
 * Chooses the next step of a connect press purely from the facts passed in, keeping no state, so
 * the caller can ask again after each step with updated facts.
 */
#include "app/connection/screens/connect_step.h"

namespace qm {

ConnectStep nextConnectStep(const ConnectFacts& f) {
    const bool mounted = f.pageShown && f.cardPresent;
    // The tests run from the latest stage back to the first, so the furthest result decides. With
    // `prepared` set, for example, `online` is no longer looked at, and a vanished card gives
    // abandonStart rather than leave.
    if (f.startRequested) return f.pageShown ? ConnectStep::verifyLater : ConnectStep::leave;
    if (f.prepared) return mounted && f.hasTunnel ? ConnectStep::startTunnel : ConnectStep::abandonStart;
    if (f.hasConfiguration) {
        if (!mounted) return ConnectStep::abandonFetch;
        return *f.hasConfiguration ? ConnectStep::prepareConfiguration : ConnectStep::reportNoConfiguration;
    }
    if (f.membershipLapsed) {
        if (!mounted) return ConnectStep::leave;
        if (*f.membershipLapsed) return ConnectStep::renewMembership;
        return f.hasService ? ConnectStep::fetchConfiguration : ConnectStep::leave;
    }
    if (!f.online) return ConnectStep::checkNetwork;
    if (!mounted) return ConnectStep::leave;
    if (!*f.online) return ConnectStep::reportOffline;
    if (f.wasStarted) return ConnectStep::disconnect;
    if (!f.hasService) return ConnectStep::reportServiceUnavailable;
    if (!f.signedIn) return ConnectStep::askToLogIn;
    if (!f.member && f.membershipExpired) return ConnectStep::activateMembership;
    return ConnectStep::checkMembership;
}

}  // namespace qm
