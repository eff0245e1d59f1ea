#include "macos/host/tunnel_status.h"

namespace qm {

QString statusEventText(std::int64_t status) {
    switch (status) {
    case 0: return QStringLiteral("INVALID");
    case 1: return QStringLiteral("STOPPED");
    case 2:
    case 4: return QStringLiteral("STARTING");
    case 3: return QStringLiteral("STARTED");
    case 5: return QStringLiteral("STOPPING");
    default: return QStringLiteral("UNKNOWN");
    }
}

QString statusAnswerText(std::int64_t status) {
    const QString text = statusEventText(status);
    return text == QLatin1String("UNKNOWN") ? QStringLiteral("STOPPED") : text;
}

}  // namespace qm
