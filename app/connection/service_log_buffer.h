#pragma once

#include "common/clock.h"

#include <QByteArrayView>
#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace qm {

// How many bytes at the end of `bytes` start a UTF-8 character that the rest of the file has
// yet to complete (0 to 3); such bytes wait for the next read instead of being replaced.
qsizetype incompleteUtf8Tail(QByteArrayView bytes);

// Export text of the log: a header with the time and the count, then the last 1000 lines.
QString exportLogText(const QStringList& lines, const QString& exportedAt);

// The newest lines of the tunnel's log file, read as it grows: the file's path is asked once,
// then, while someone watches the lines, the extension's new lines are pulled into the file
// and what was appended is read, every second in one step. Nobody watching, nothing wakes.
// Other processes append to the file and may empty it; a file that shrank is read again from
// its start. A large file is never read whole: only its newest kMaxReadBytes, from the first
// line that starts in them.
class ServiceLogBuffer : public QObject {
    Q_OBJECT
public:
    using PathQuery = std::function<QCoro::Task<std::optional<QString>>()>;
    // Asks the host to append the extension's new lines to the file; ends once they are there.
    using LogPull = std::function<QCoro::Task<bool>()>;

    static constexpr int kMaxLines = 7000;
    static constexpr int kExportLines = 1000;
    static constexpr Millis kTailInterval{1000};
    // A read takes at most the newest this many bytes: more lines than the buffer keeps.
    static constexpr qint64 kMaxReadBytes = 1'048'576;

    explicit ServiceLogBuffer(QObject* parent = nullptr);

    QCoro::Task<> initLogFile(PathQuery logFilePath, LogPull pull = {});
    // The log panel watches while it shows the lines; the tail runs only then.
    void setWatched(bool watched);
    bool isWatched() const { return m_watched; }
    QCoro::Task<> tailLogFile();
    void appendLogText(const QString& text);

    QStringList logLines() const { return m_lines; }
    QString exportLogs() const;
    QCoro::Task<> clearLogs();

    // Stops the ticker and every later change.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void updateTail();

    LogPull m_pull;
    bool m_watched = false;
    QStringList m_lines;
    std::optional<QString> m_logFile;
    qint64 m_logOffset = 0;
    QString m_partialLine;
    bool m_tailing = false;
    bool m_clearing = false;
    int m_logGeneration = 0;
    Timer m_tailTimer;
    bool m_disposed = false;
};

}  // namespace qm
