#pragma once

#include "common/tunnel_status.h"

#include <QCoroTask>

namespace qm {

// What the app state needs of the tunnel provider: its status and the toggle that stops a
// running tunnel. The connection subsystem's tunnel provider is wired in through it by the
// app root.
class TunnelControl {
public:
    virtual ~TunnelControl() = default;
    virtual TunnelStatus status() const = 0;
    // Completes when the host answered the request, before the status changes.
    virtual QCoro::Task<> toggleService() = 0;
};

}  // namespace qm
