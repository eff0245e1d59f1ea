/*
 * Times start-up steps against one process-wide stopwatch and writes each new label to the
 * developer log as it arrives. The free functions forward to a single trace, built on first use.
 * There begin() resets the state, and mark() does the measuring, storing and logging.
 */
#include "common/startup_trace.h"

#include "common/log.h"

namespace qm {

namespace {

// "+<t> ms  <label>", then "  (<detail>)" when a detail is given.
QString lineOf(std::int64_t elapsedMs, const QString& label, const std::optional<QString>& detail) {
    // The label goes in after the number, so a percent sign in it is not taken for a placeholder.
    QString line = QStringLiteral("+%1 ms  %2").arg(elapsedMs).arg(label);
    if (detail) line += QStringLiteral("  (%1)").arg(*detail);
    return line;
}

}  // namespace

void StartupTrace::begin() {
    m_marks.clear();
    m_details.clear();
    m_startedAt = Clock::instance().monotonic();
    mark(QStringLiteral("main()"));
}

void StartupTrace::mark(const QString& label, const std::optional<QString>& detail) {
    if (m_marks.contains(label)) return;
    const Millis now = Clock::instance().monotonic();
    if (!m_startedAt) m_startedAt = now;
    const std::int64_t elapsed = (now - *m_startedAt).count();
    m_marks.emplace(label, elapsed);
    if (detail) m_details.emplace(label, *detail);
    log::developer(QStringLiteral("StartupTrace"), lineOf(elapsed, label, detail), 0);
}

StartupTrace& StartupTrace::instance() {
    static StartupTrace trace;
    return trace;
}

void beginStartupTrace() { StartupTrace::instance().begin(); }

void markStartup(const QString& label, const std::optional<QString>& detail) {
    StartupTrace::instance().mark(label, detail);
}

}  // namespace qm
