#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// The tunnel's status as the host and App speak of it over the core channel ("STOPPED",
// "STARTING", "STARTED", ...): read into this enum where it arrives, compared as values.
enum class TunnelStatus { invalid, stopped, starting, started, stopping, unknown };

QString tunnelStatusText(TunnelStatus status);
// Any other text is `unknown`.
TunnelStatus tunnelStatusFromText(QStringView text);

// Starting or started: the tunnel holds, or is about to hold, the connection.
inline bool isTunnelUp(TunnelStatus status) { return status == TunnelStatus::starting || status == TunnelStatus::started; }

}  // namespace qm
