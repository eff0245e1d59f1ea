/*
 * Sends each log line to one kind of destination: the live captures, else the open file, else Qt's
 * logging. One shared Output holds the file and the list of captures under its mutex, and write
 * picks the destination while holding it. Each capture's sink has a mutex of its own, taken after
 * the output's and not the other way round, which keeps the two from deadlocking. developer and
 * Logger only build the text and pass it to write.
 */
#include "common/log.h"

#include "common/clock.h"
#include "common/iso_time.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace qm::log {

Q_LOGGING_CATEGORY(lcQuillmoor, "quillmoor")

struct Capture::Sink {
    mutable QMutex mutex;
    QList<Entry> entries;
};

namespace {

// The mutex guards all the other fields. path and maxBytes matter only while file is set.
struct Output {
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString path;
    qint64 maxBytes = 0;
    // Not owned: each Capture adds its sink and takes it out again before freeing it.
    std::vector<Capture::Sink*> captures;
};

Output& output() {
    // Never destroyed: threads may still log while the process exits.
    static auto* out = new Output;
    return *out;
}

char letterOf(Level level) {
    switch (level) {
    case Level::Debug: return 'D';
    case Level::Info: return 'I';
    case Level::Warning: return 'W';
    case Level::Error: return 'E';
    }
    return 'D';
}

std::unique_ptr<QFile> openForAppend(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    // Created private: lines can name accounts and addresses.
    const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The mode applies when the file is created; an existing file keeps its permissions.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append, privateMode)) return nullptr;
    return file;
}

// Cuts at a character boundary so a cut line is still valid UTF-8.
void cutUtf8(QByteArray& bytes, qint64 limit) {
    if (bytes.size() <= limit) return;
    // Steps back over continuation bytes: "aé" is three bytes, so a limit of 2 falls inside the
    // "é" and leaves "a".
    auto end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.truncate(end);
}

// Called with the output locked.
void writeToFile(Output& out, QByteArray bytes) {
    // Leaves one byte for the line break, so a single line fits the bound even in a new file.
    cutUtf8(bytes, out.maxBytes - 1);
    bytes.append('\n');
    // An empty file is not rotated. With a bound of 100 and 90 bytes written, 10 more stay and 11
    // move to a new file.
    if (out.file->size() > 0 && out.file->size() + bytes.size() > out.maxBytes) {
        out.file.reset();
        const QString previous = out.path + QStringLiteral(".1");
        // QFile::rename does not overwrite, so the older file has to go first.
        QFile::remove(previous);
        QFile::rename(out.path, previous);
        out.file = openForAppend(out.path);
        if (!out.file) return;
    }
    out.file->write(bytes);
    out.file->flush();
}

}  // namespace

void write(Level level, QStringView line) {
    auto& out = output();
    {
        QMutexLocker lock(&out.mutex);
        if (!out.captures.empty()) {
            for (auto* sink : out.captures) {
                QMutexLocker sinkLock(&sink->mutex);
                sink->entries.append({level, line.toString()});
            }
            return;
        }
        if (out.file) {
            QString stamped = formatIsoUtc(Clock::instance().nowUtcMs());
            stamped.append(QLatin1Char(' ')).append(QLatin1Char(letterOf(level))).append(QLatin1Char(' ')).append(line);
            writeToFile(out, stamped.toUtf8());
            return;
        }
    }
    // Reached with the lock released, so a Qt message handler that itself logs through write does
    // not deadlock.
    switch (level) {
    case Level::Debug: qCDebug(lcQuillmoor).noquote() << line; break;
    case Level::Info: qCInfo(lcQuillmoor).noquote() << line; break;
    case Level::Warning: qCWarning(lcQuillmoor).noquote() << line; break;
    case Level::Error: qCCritical(lcQuillmoor).noquote() << line; break;
    }
}

void developer(QStringView source, QStringView message, int level) {
    const Level mapped = level >= 1000 ? Level::Error
                         : level >= 900 ? Level::Warning
                         : level >= 800 ? Level::Info
                                        : Level::Debug;
    QString line;
    line.append(QLatin1Char('[')).append(source).append(QStringLiteral("] ")).append(message);
    write(mapped, line);
}

QString redact(QStringView secret) {
    // Shows at most a quarter of the text: 44 characters show 4, 8 show 2 and fewer than 4 show
    // none.
    const auto shown = std::min<qsizetype>(4, secret.size() / 4);
    return secret.first(shown).toString() + QStringLiteral("…(%1)").arg(secret.size());
}

Result<void> openFile(const QString& path, qint64 maxBytes) {
    if (maxBytes < 2) return Error::io(QStringLiteral("log file bound too small: %1").arg(maxBytes));
    // Opened before anything is replaced, so on failure the current log file stays in use.
    auto file = openForAppend(path);
    if (!file) return Error::io(QStringLiteral("cannot open log file %1").arg(path));
    auto& out = output();
    QMutexLocker lock(&out.mutex);
    out.file = std::move(file);
    out.path = path;
    out.maxBytes = maxBytes;
    return {};
}

void closeFile() {
    auto& out = output();
    QMutexLocker lock(&out.mutex);
    out.file.reset();
}

Capture::Capture() : m_sink(std::make_unique<Sink>()) {
    auto& out = output();
    QMutexLocker lock(&out.mutex);
    out.captures.push_back(m_sink.get());
}

Capture::~Capture() {
    auto& out = output();
    // Waits for any write in progress, so no thread still holds the sink when m_sink is freed
    // after this body.
    QMutexLocker lock(&out.mutex);
    std::erase(out.captures, m_sink.get());
}

QList<Entry> Capture::entries() const {
    QMutexLocker lock(&m_sink->mutex);
    // The copy is made before the lock is released, so later lines do not change it.
    return m_sink->entries;
}

QStringList Capture::lines() const {
    QMutexLocker lock(&m_sink->mutex);
    QStringList lines;
    lines.reserve(m_sink->entries.size());
    for (const auto& entry : m_sink->entries) lines.append(entry.text);
    return lines;
}

void Capture::clear() {
    QMutexLocker lock(&m_sink->mutex);
    m_sink->entries.clear();
}

}  // namespace qm::log

namespace qm {

void Logger::write(log::Level level, QStringView message) const {
    log::write(level, QString(m_prefix).append(message));
}

}  // namespace qm
