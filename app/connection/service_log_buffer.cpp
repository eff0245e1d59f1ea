/*
 * Follows a growing log file and keeps its latest lines in memory. A timer, running only while the
 * buffer is watched, has a path and is not disposed, starts a read; the read happens on a pool
 * thread, and its bytes are then checked for staleness, cut at a whole character and split into
 * lines. The offset, the partial line and the list of lines describe one position in the file, so
 * they are reset together. Whatever happens during an await is caught afterwards by a guard
 * pointer, flags and a generation number.
 */
#include "app/connection/service_log_buffer.h"

#include "common/async.h"
#include "common/log.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace qm {
namespace {

const Logger kLog(QStringLiteral("[TlxProvider] "));

// What one read of the file found; made off the UI thread.
struct LogChunk {
    bool exists = false;
    qint64 length = 0;
    qint64 start = 0;  // the offset read from: 0 when the file shrank below the offset
    bool skipped = false;  // older bytes were left unread; `bytes` starts at a line's start
    QByteArray bytes;
    QString error;
};

// Runs on a pool thread, so it works only on its arguments and touches no member of the buffer.
// With an offset of 500 and a file now 200 long it starts again at 0 and reads 200 bytes.
LogChunk readLogChunk(const QString& path, qint64 offset) {
    LogChunk chunk;
    QFile file(path);
    if (!file.exists()) return chunk;
    chunk.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        chunk.error = file.errorString();
        return chunk;
    }
    chunk.length = file.size();
    chunk.start = chunk.length < offset ? 0 : offset;
    // Bounds the memory of one read by keeping only the newest bytes. With a limit of 100, an
    // offset of 0 and a length of 250 it starts at 150; if the first line break is at index 9, ten
    // bytes are dropped and the start becomes 160.
    if (chunk.length - chunk.start > ServiceLogBuffer::kMaxReadBytes) {
        chunk.start = chunk.length - ServiceLogBuffer::kMaxReadBytes;
        chunk.skipped = true;
    }
    if (chunk.length == chunk.start) return chunk;
    if (!file.seek(chunk.start)) {
        chunk.error = file.errorString();
        return chunk;
    }
    chunk.bytes = file.read(chunk.length - chunk.start);
    // A short read counts as an error; the caller then leaves its offset alone and the next tick
    // reads the same range again.
    if (chunk.bytes.size() != chunk.length - chunk.start) chunk.error = file.errorString();
    if (chunk.skipped) {
        // The line cut at the start is dropped whole.
        const qsizetype lineEnd = chunk.bytes.indexOf('\n');
        const qsizetype dropped = lineEnd < 0 ? chunk.bytes.size() : lineEnd + 1;
        chunk.bytes.remove(0, dropped);
        chunk.start += dropped;
    }
    return chunk;
}

}  // namespace

// Returns how many bytes at the end belong to a character that is still incomplete. It walks back
// to the lead byte: for E2 82 that is two back and three are needed, so 2 are held; for E2 82 AC
// all three are there, so 0. Three steps are enough, because a character takes at most four bytes.
qsizetype incompleteUtf8Tail(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
        if (byte < 0xC2 || byte > 0xF4) return 0;  // ASCII, or a byte no character starts with
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return back < needed ? back : 0;
    }
    // Three continuation bytes at the end are either the rest of a complete four-byte character or
    // invalid, so nothing is held back.
    return 0;
}

QString exportLogText(const QStringList& lines, const QString& exportedAt) {
    const auto total = lines.size();
    QString text = QStringLiteral("=== Service Logs ===\n");
    text += QStringLiteral("Exported at: ") + exportedAt + QLatin1Char('\n');
    text += QStringLiteral("Total entries: ") + QString::number(total) + QLatin1Char('\n');
    if (total > ServiceLogBuffer::kExportLines) {
        text += QStringLiteral("(showing last %1 of %2 entries)\n").arg(ServiceLogBuffer::kExportLines).arg(total);
    }
    text += QLatin1Char('\n');
    // Starts at 0 for short lists; with a limit of 3 and 5 lines it would start at index 2.
    for (qsizetype i = std::max<qsizetype>(0, total - ServiceLogBuffer::kExportLines); i < total; ++i) {
        text += lines[i] + QLatin1Char('\n');
    }
    return text;
}

ServiceLogBuffer::ServiceLogBuffer(QObject* parent) : QObject(parent) {}

QCoro::Task<> ServiceLogBuffer::initLogFile(PathQuery logFilePath, LogPull pull) {
    m_pull = std::move(pull);
    // The object can be deleted during the await below; the guard then turns null and no member
    // may be touched.
    QPointer guard(this);
    try {
        const auto path = co_await logFilePath();
        if (!guard || m_disposed) co_return;
        if (!path || path->isEmpty()) {
            kLog.debug(u"Error: No log path returned from native");
            co_return;
        }
        m_logFile = *path;
        kLog.debug(QStringLiteral("Using native log path: ") + *path);
        // setWatched may have come before the path was known; in that case tailing starts here.
        updateTail();
    } catch (const std::exception& error) {
        if (guard) kLog.debug(QStringLiteral("Error initializing log file: ") + QString::fromUtf8(error.what()));
    }
}

void ServiceLogBuffer::setWatched(bool watched) {
    if (std::exchange(m_watched, watched) == watched) return;
    updateTail();
}

void ServiceLogBuffer::updateTail() {
    const bool tail = m_watched && m_logFile && !m_disposed;
    // Compares the wanted state with the timer's, so repeated calls neither start a second timer
    // nor restart the interval.
    if (tail == m_tailTimer.isActive()) return;
    if (!tail) {
        m_tailTimer.cancel();
        return;
    }
    m_tailTimer = Clock::instance().repeating(kTailInterval, [this] { detach(tailLogFile(), "tailLogFile"); });
    // Reads once right away, as the timer would show nothing until its first interval has passed.
    detach(tailLogFile(), "tailLogFile");
}

QCoro::Task<> ServiceLogBuffer::tailLogFile() {
    // One read at a time: two from the same offset would append the same bytes twice.
    if (m_tailing || m_clearing || m_disposed || !m_logFile) co_return;
    m_tailing = true;
    QPointer guard(this);
    if (m_pull) {
        // A local copy keeps the callable alive in the coroutine even if this object goes away
        // during the pull.
        const LogPull pull = m_pull;
        auto pulling = pull();
        co_await pulling;
        if (!guard) co_return;
        if (m_disposed || !m_logFile) {
            m_tailing = false;
            co_return;
        }
    }
    // Taken after the pull and right before the read, so only a clear that happens during the read
    // makes the chunk stale.
    const int generation = m_logGeneration;
    const LogChunk chunk = co_await QtConcurrent::run(readLogChunk, *m_logFile, m_logOffset);
    if (!guard) co_return;
    // Released before the result is judged, so every early return below still lets the next tick
    // read.
    m_tailing = false;
    if (!chunk.error.isEmpty()) {
        log::write(log::Level::Debug, QStringLiteral("Error reading logs: ") + chunk.error);
        co_return;
    }
    // A clear while the read was on its way made its bytes stale.
    if (!chunk.exists || m_clearing || m_disposed || generation != m_logGeneration) co_return;
    // A start below the offset means the file shrank, so the kept lines belong to content that is
    // gone.
    if (chunk.start < m_logOffset) {
        m_logOffset = 0;
        m_partialLine.clear();
        m_lines.clear();
    }
    // Bytes between the held partial line and this chunk were left out, so joining them would make
    // up a line that never existed.
    if (chunk.skipped) m_partialLine.clear();
    const qsizetype held = incompleteUtf8Tail(chunk.bytes);
    const QByteArrayView complete = QByteArrayView(chunk.bytes).first(chunk.bytes.size() - held);
    // The offset moves only past whole characters. From start 100 with 50 bytes, 2 of them held,
    // it becomes 148, and the next read fetches those 2 again with the rest of their character.
    m_logOffset = chunk.start + complete.size();
    if (!complete.isEmpty()) appendLogText(QString::fromUtf8(complete));
}

void ServiceLogBuffer::appendLogText(const QString& text) {
    if (m_disposed) return;
    QStringList pieces = (m_partialLine + text).split(QLatin1Char('\n'));
    // The last piece has no line break yet and waits for more: "ab" held plus "c\nde" gives the
    // line "abc" and holds "de". Text ending in a line break leaves an empty remainder.
    m_partialLine = pieces.takeLast();
    bool appended = false;
    for (QString& line : pieces) {
        if (line.trimmed().isEmpty()) continue;
        m_lines.append(std::move(line));
        appended = true;
    }
    // Blank lines or a longer partial line alone change nothing a listener can see, so there is no
    // signal.
    if (!appended) return;
    if (m_lines.size() > kMaxLines) m_lines.remove(0, m_lines.size() - kMaxLines);
    Q_EMIT changed();
}

QString ServiceLogBuffer::exportLogs() const {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowUtcMs()).toLocalTime();
    return exportLogText(m_lines, now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

QCoro::Task<> ServiceLogBuffer::clearLogs() {
    m_lines.clear();
    m_clearing = true;
    // Opening for writing would create a missing file, hence the check for existence.
    if (m_logFile && QFile::exists(*m_logFile)) {
        QFile file(*m_logFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log::write(log::Level::Debug, QStringLiteral("Error clearing logs: ") + file.errorString());
        }
    }
    m_logOffset = 0;
    m_partialLine.clear();
    // Makes a read already on its way discard its bytes, which date from before the clear.
    ++m_logGeneration;
    m_clearing = false;
    Q_EMIT changed();
    co_return;
}

void ServiceLogBuffer::dispose() {
    // Cancelling the timer stops new ticks; the flag makes a read in flight drop its result when
    // it returns.
    m_disposed = true;
    m_tailTimer.cancel();
}

}  // namespace qm
