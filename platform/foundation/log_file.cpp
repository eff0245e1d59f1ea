/*
 * Creates, empties and appends to a log file by path. No descriptor is kept between calls, so
 * append() finds the file again after prepare() has replaced it.
 */
#include "platform/foundation/log_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace qm::foundation {

std::optional<QString> LogFile::prepare() {
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    // Exactly 1,048,576 bytes are still kept; one more empties the file.
    if (QFileInfo(m_path).size() <= kEmptyAbove) return std::nullopt;
    // Committing with nothing written puts an empty file in place of the old one.
    QSaveFile emptied(m_path);
    if (!emptied.open(QIODevice::WriteOnly) || !emptied.commit()) return emptied.errorString();
    return std::nullopt;
}

bool LogFile::append(const QByteArray& line) const {
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, static_cast<size_t>(line.size() - written));
        // A signal that arrives before anything was written is no failure; the same bytes are
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
    return written == line.size();
}

}  // namespace qm::foundation
