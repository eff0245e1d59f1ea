#pragma once

#include "common/result.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// The one logging facility. A line is written whole, from any thread: to every live Capture
// when there is one, else to the open log file, else to stderr through Qt's message handler
// (category "quillmoor").
// No secret reaches a line: show ids that must appear in part through redact().
namespace qm::log {

enum class Level { Debug, Info, Warning, Error };

void write(Level level, QStringView line);

// A developer log line under a source name: "[" source "] " message. `level` follows the
// usual developer-log scale: 1000 and above is an error, 900 a warning, 800 info, else debug.
void developer(QStringView source, QStringView message, int level = 0);

// A short form that cannot be turned back into the secret: at most its first four
// characters (fewer for short texts), an ellipsis and the length, e.g. "q7Rt…(44)".
QString redact(QStringView secret);

// Sends later lines to `path` (created mode 0600, appended to). When a line would take the
// file over `maxBytes`, the file moves to `path` + ".1" (replacing an older one) and a new
// file starts, so the log never holds more than twice the bound.
Result<void> openFile(const QString& path, qint64 maxBytes);
void closeFile();

struct Entry {
    Level level;
    QString text;
    bool operator==(const Entry&) const = default;
};

// Collects the lines written while it lives (from any thread), for tests to assert on;
// they go nowhere else meanwhile.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    QList<Entry> entries() const;
    QStringList lines() const;
    void clear();

    struct Sink;

private:
    std::unique_ptr<Sink> m_sink;
};

}  // namespace qm::log

namespace qm {

// Writes lines with a component prefix, such as "[ApiService] " or "NodeSelection: ".
class Logger {
public:
    explicit Logger(QString prefix) : m_prefix(std::move(prefix)) {}

    void debug(QStringView message) const { write(log::Level::Debug, message); }
    void info(QStringView message) const { write(log::Level::Info, message); }
    void warning(QStringView message) const { write(log::Level::Warning, message); }
    void error(QStringView message) const { write(log::Level::Error, message); }

    const QString& prefix() const { return m_prefix; }

private:
    void write(log::Level level, QStringView message) const;
    QString m_prefix;
};

}  // namespace qm
