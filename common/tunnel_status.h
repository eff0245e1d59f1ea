#pragma once

#include <QString>
#include <QStringView>

#include <utility>

namespace qm {

// The tunnel's status as the host and App speak of it over the core channel ("STOPPED",
// "STARTING", "STARTED", ...): read into this enum where it arrives, compared as values.
enum class TunnelStatus { invalid, stopped, starting, started, stopping, unknown };

QString tunnelStatusText(TunnelStatus status);
// Read without regard to case; any other text is `unknown`.
TunnelStatus tunnelStatusFromText(QStringView text);
// Whether `text` names one of the statuses (also "UNKNOWN"), in any case.
bool isTunnelStatusText(QStringView text);

// A status as the host reported it: the value App acts on, and the host's own text, which is
// passed on as it came, also when the enum does not know it.
struct ReportedTunnelStatus {
    TunnelStatus status = TunnelStatus::stopped;
    QString text = tunnelStatusText(TunnelStatus::stopped);

    static ReportedTunnelStatus of(TunnelStatus status) { return {status, tunnelStatusText(status)}; }
    static ReportedTunnelStatus read(QString text) { return {tunnelStatusFromText(text), std::move(text)}; }
    bool operator==(const ReportedTunnelStatus&) const = default;
};

// Starting or started: the tunnel holds, or is about to hold, the connection.
inline bool isTunnelUp(TunnelStatus status) { return status == TunnelStatus::starting || status == TunnelStatus::started; }

}  // namespace qm
