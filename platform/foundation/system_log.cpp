/*
 * Sends each message to syslog as UTF-8, then to the process's log, both at info level.
 */
#include "platform/foundation/system_log.h"

#include "common/log.h"

#include <syslog.h>

namespace qm::foundation {

void SystemLog::write(const QString& message) {
    const QByteArray bytes = message.toUtf8();
    ::syslog(LOG_USER | LOG_INFO, "%s", bytes.constData());
    log::write(log::Level::Info, message);
}

}  // namespace qm::foundation
