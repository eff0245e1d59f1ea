#pragma once

#include "common/clock.h"

#include <QString>

#include <map>
#include <optional>

namespace qm {

// Timing marks of App's start-up, for the developer log only: each label is written once,
// with the milliseconds since the trace began.
class StartupTrace {
public:
    // Empties the marks, restarts the stopwatch from zero and marks "main()".
    void begin();
    // Only the first mark of a label counts; a mark before begin() starts the stopwatch.
    void mark(const QString& label, const std::optional<QString>& detail = std::nullopt);

    // Label to milliseconds since the trace began, and label to the detail of its first mark.
    const std::map<QString, std::int64_t>& marks() const { return m_marks; }
    const std::map<QString, QString>& details() const { return m_details; }

    static StartupTrace& instance();

private:
    std::map<QString, std::int64_t> m_marks;
    std::map<QString, QString> m_details;
    std::optional<Millis> m_startedAt;
};

// The process's trace.
void beginStartupTrace();
void markStartup(const QString& label, const std::optional<QString>& detail = std::nullopt);

}  // namespace qm
