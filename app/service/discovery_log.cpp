#include "app/service/discovery_log.h"

#include "common/clock.h"
#include "common/log.h"

#include <QDateTime>

namespace qm {

void DiscoveryLog::append(const QString& message) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowUtcMs()).toLocalTime();
    m_lines << QLatin1Char('[') + now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("] ") + message;
    if (m_lines.size() > kCapacity) m_lines.remove(0, m_lines.size() - kCapacity);
    log::developer(u"NetworkManager", message);
}

}  // namespace qm
