#pragma once

#include <QString>

namespace qm::foundation {

// The system log. A message is always passed as data, never used as a format, so a '%' in
// it is written as it stands. Lines go to syslog and to the process's log (common/log.h).
class SystemLog {
public:
    static void write(const QString& message);
};

}  // namespace qm::foundation
