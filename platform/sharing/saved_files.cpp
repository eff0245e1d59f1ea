/*
 * Checks the names of shared files, finds free names in a folder and writes the files there. All
 * names are checked in a first pass, so a bad one fails the call while the folder is still
 * untouched. The second pass picks a free name and writes one file at a time, and the first write
 * that fails ends the call with an error instead of the list of paths.
 */
#include "platform/sharing/saved_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qm::sharing {

bool isBareFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

QString unusedFileName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name))) return name;
    // Only the last dot counts, and not a leading one: "a.tar.gz" becomes "a.tar (2).gz" and
    // ".profile" becomes ".profile (2)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + suffix;
        if (!QFileInfo::exists(dir.filePath(candidate))) return candidate;
    }
}

Result<QStringList> saveSharedFiles(const QString& folder, const QList<SharedFile>& files) {
    for (const SharedFile& file : files) {
        if (!isBareFileName(file.name)) return Error::other(QStringLiteral("Not a file name: ") + file.name);
    }
    QStringList written;
    for (const SharedFile& file : files) {
        // The name is looked up just before each write, so two shared files both called "a.png"
        // end up as "a.png" and "a (2).png".
        const QString path = QDir(folder).filePath(unusedFileName(folder, file.name));
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit()) {
            return Error::io(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + out.errorString());
        }
        written << path;
    }
    return written;
}

}  // namespace qm::sharing
