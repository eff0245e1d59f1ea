/*
 * Appends the address before logging it and emitting addressOpened, so a directly connected slot
 * already finds it in openedAddresses().
 */
#include "platform/foundation/workspace.h"

#include "platform/foundation/system_log.h"

namespace qm::foundation {

Workspace& Workspace::shared() {
    static Workspace instance;
    return instance;
}

bool Workspace::openAddress(const QString& address) {
    m_opened.append(address);
    SystemLog::write(QStringLiteral("[Workspace] open ") + address);
    Q_EMIT addressOpened(address);
    return true;
}

}  // namespace qm::foundation
