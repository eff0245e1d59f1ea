#include "app/connection/screens/tunnel_reading.h"

#include "app/connection/tlx_provider.h"

namespace qm {

ConnectionCardInputs connectionCardInputs(const TunnelReading& reading, const QString& connectingText,
                                          std::function<void()> onPressed) {
    ConnectionCardInputs inputs;
    inputs.status = reading.status;
    inputs.busy = reading.providerBusy || reading.connecting;
    inputs.enabled = reading.providerIdle && !inputs.busy;
    inputs.actionLine = reading.connecting && !reading.providerBusy ? connectingText : reading.actionText;
    inputs.label = inputs.busy ? inputs.actionLine : reading.statusText;
    if (inputs.enabled) inputs.onPressed = std::move(onPressed);
    return inputs;
}

QString statusSummaryState(const TunnelReading& reading, const QString& connectingText,
                           const QString& disconnectingText) {
    if (!reading.providerBusy && !reading.connecting) return reading.statusText;
    return reading.status == tunnel::kStarted || reading.status == tunnel::kStopping ? disconnectingText : connectingText;
}

bool shouldShowWaitDialog(const QString& status, bool providerBusy, bool connecting) {
    if (status == tunnel::kStarted || status == tunnel::kStopping) return false;
    if (connecting || status == tunnel::kStarting) return true;
    if (!providerBusy) return false;
    return status == tunnel::kStopped || status == tunnel::kInvalid;
}

}  // namespace qm
