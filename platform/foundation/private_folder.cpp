/*
 * Makes folders and files that only the current user can enter or read, and checks those that
 * already exist for owner and mode.
 */
#include "platform/foundation/private_folder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::foundation {

bool makePrivateFolder(const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(path)) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // mkpath also accepts a link to a folder. lstat looks at the link itself, so the S_ISDIR test
    // turns it down.
    if (::lstat(native.constData(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) return false;
    return true;
}

bool makePrivateFolderTree(const QString& root, const QString& path) {
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    // The slash keeps /tmp/ab from counting as inside /tmp/a. Both paths were cleaned before, so
    // ".." cannot lead out either.
    if (cleanPath != cleanRoot && !cleanPath.startsWith(cleanRoot + QLatin1Char('/'))) return false;
    QString folder = cleanRoot;
    if (!makePrivateFolder(folder)) return false;
    // For /tmp/a and /tmp/a/b/c this makes /tmp/a/b, then /tmp/a/b/c, and stops at the first
    // refusal.
    for (const QString& part : cleanPath.mid(cleanRoot.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += QLatin1Char('/') + part;
        if (!makePrivateFolder(folder)) return false;
    }
    return true;
}

bool makePrivateFile(const QString& path) {
    // Without O_TRUNC an existing file keeps its content.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
                    ((info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
    ::close(fd);
    return ok;
}

}  // namespace qm::foundation
