/*
 * Turns one reading of the tunnel into what the card, the summary line and the waiting dialog
 * show, by pure functions that keep no state.
 */
#include "app/connection/screens/tunnel_reading.h"

namespace qm {

ConnectionCardInputs connectionCardInputs(const TunnelReading& reading, const QString& connectingText,
                                          std::function<void()> onPressed) {
    ConnectionCardInputs inputs;
    inputs.status = reading.status;
    inputs.busy = reading.providerBusy || reading.connecting;
    // A provider that is neither busy nor idle gives a card that is disabled yet still shows the
    // status text.
    inputs.enabled = reading.providerIdle && !inputs.busy;
    // When both are busy, the provider's own action text wins over the connecting text.
    inputs.actionLine = reading.connecting && !reading.providerBusy ? connectingText : reading.actionText;
    inputs.label = inputs.busy ? inputs.actionLine : reading.statusText;
    if (inputs.enabled) inputs.onPressed = std::move(onPressed);
    return inputs;
}

QString statusSummaryState(const TunnelReading& reading, const QString& connectingText,
                           const QString& disconnectingText) {
    if (!reading.providerBusy && !reading.connecting) return reading.statusText;
    return reading.status == TunnelStatus::started || reading.status == TunnelStatus::stopping ? disconnectingText
                                                                                                : connectingText;
}

bool shouldShowWaitDialog(TunnelStatus status, bool providerBusy, bool connecting) {
    if (status == TunnelStatus::started || status == TunnelStatus::stopping) return false;
    if (connecting || status == TunnelStatus::starting) return true;
    // A busy provider counts as a start only from stopped or invalid.
    if (!providerBusy) return false;
    return status == TunnelStatus::stopped || status == TunnelStatus::invalid;
}

}  // namespace qm
