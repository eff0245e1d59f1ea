#pragma once

#include "macos/Packetry/relay_ring.h"

#include <QString>
#include <QStringView>

namespace qm::packetry {

// The extension's one log, per process: every line goes to the system log, to the relay ring
// (once enabled) and to "debug.log" in the app group's container, as
// "[HH:mm:ss.SSS] [L] message" with the message cleaned. Callable from any thread.
class FileLogger {
public:
    FileLogger() = delete;

    static void log(QStringView level, QStringView message);
    // Switched on by a start that received a handoff; stays on for the process.
    static void enableRelay();
    static RelaySlice relaySince(qint64 cursor);

    static const QString kAppGroup;
};

}  // namespace qm::packetry
