#pragma once

#include "common/tunnel_status.h"

#include <QString>

#include <functional>

namespace qm {

// What the dashboard reads of the tunnel provider and of its own connect flow at one build.
struct TunnelReading {
    TunnelStatus status = TunnelStatus::stopped;
    bool providerBusy = false;
    bool providerIdle = true;
    bool connecting = false;  // the dashboard is handling a press
    QString statusText{};     // the provider's
    QString actionText{};     // the provider's
};

// The connection card's inputs.
struct ConnectionCardInputs {
    TunnelStatus status = TunnelStatus::stopped;
    bool busy = false;
    bool enabled = false;
    QString label{};
    QString actionLine{};
    std::function<void()> onPressed{};  // set exactly while enabled
};

ConnectionCardInputs connectionCardInputs(const TunnelReading& reading, const QString& connectingText,
                                          std::function<void()> onPressed);

// The status summary's large line.
QString statusSummaryState(const TunnelReading& reading, const QString& connectingText,
                           const QString& disconnectingText);

// Whether a start is under way that the waiting dialog should explain once it is slow.
bool shouldShowWaitDialog(TunnelStatus status, bool providerBusy, bool connecting);

}  // namespace qm
