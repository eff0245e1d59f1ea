#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qm::foundation {

// A "debug.log" in an app-group container: made when missing (mode 0600) and emptied by
// prepare() once it has grown past 1 MiB. The extension prepares it at the first line of a
// process; the host before each batch of lines it relays.
class LogFile {
public:
    static constexpr qint64 kEmptyAbove = 1'048'576;

    explicit LogFile(QString path) : m_path(std::move(path)) {}

    // Once per process, before the first line. Answers what went wrong, if anything; the file
    // stays usable either way.
    std::optional<QString> prepare();
    // One line in one append-mode write, so lines from several threads never interleave.
    // False when the file cannot be opened; the line is then lost for the file.
    bool append(const QByteArray& line) const;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

}  // namespace qm::foundation
