#include "platform/foundation/system_log.h"

#include <QLoggingCategory>

#include <syslog.h>

namespace qm::foundation {

Q_LOGGING_CATEGORY(lcSystemLog, "quillmoor.system")

void SystemLog::write(const QString& message) {
    const QByteArray bytes = message.toUtf8();
    ::syslog(LOG_USER | LOG_INFO, "%s", bytes.constData());
    qCInfo(lcSystemLog, "%s", bytes.constData());
}

}  // namespace qm::foundation
