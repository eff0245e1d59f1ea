/*
 * Saves PNG and JPEG pictures into album folders below the user's pictures folder. Access is a
 * record file on disk: requestAccess() creates it once the pictures folder proves writable, and
 * saveImage() refuses to work without it.
 */
#include "platform/sharing/photo_gallery.h"

#include "platform/sharing/saved_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace qm::sharing {
namespace {

// The extension a picture's own bytes call for; none for anything that is not one.
QString extensionOf(const QByteArray& bytes) {
    // The leading bytes decide the type, so a caller cannot mislabel a picture by its name.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral(".png");
    if (bytes.startsWith("\xff\xd8\xff")) return QStringLiteral(".jpg");
    return {};
}

bool isWritableFolder(const QString& path) {
    // Succeeds for a folder that already exists, so this both creates and checks.
    if (!QDir().mkpath(path)) return false;
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

}  // namespace

PhotoGallery& PhotoGallery::shared() {
    static PhotoGallery gallery(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quillmoor/gallery-access"));
    return gallery;
}

PhotoGallery::PhotoGallery(QString picturesFolder, QString accessRecord)
    : m_pictures(std::move(picturesFolder)), m_accessRecord(std::move(accessRecord)) {}

// Only the record's existence counts; its text is not read, so deleting the file withdraws access.
bool PhotoGallery::hasAccess() const { return QFileInfo::exists(m_accessRecord); }

bool PhotoGallery::requestAccess() {
    if (hasAccess()) return true;
    // Checked before the record is written, so a refusal here leaves no record behind.
    if (m_pictures.isEmpty() || !isWritableFolder(m_pictures)) return false;
    if (!QDir().mkpath(QFileInfo(m_accessRecord).path())) return false;
    QFile record(m_accessRecord);
    return record.open(QIODevice::WriteOnly) && record.write("granted\n") > 0;
}

Result<QString> PhotoGallery::saveImage(const QByteArray& bytes, const QString& album, const QString& name) {
    if (!hasAccess()) return Error::other(QStringLiteral("No access to the photo library"));
    // Both names become parts of a path, so they are checked before one is built.
    if (!isBareFileName(album) || !isBareFileName(name)) return Error::other(QStringLiteral("Not a picture name: ") + name);
    const QString extension = extensionOf(bytes);
    if (extension.isEmpty()) return Error::format(QStringLiteral("Not a PNG or JPEG image"));
    const QString folder = QDir(m_pictures).filePath(album);
    if (!isWritableFolder(folder)) return Error::io(QStringLiteral("Cannot write to ") + folder);
    // The name "cat" with PNG bytes asks for "cat.png". The name actually used may differ, which
    // is why the full path is returned.
    const QString path = QDir(folder).filePath(unusedFileName(folder, name + extension));
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves no partial picture under the final name.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        return Error::io(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + out.errorString());
    }
    return path;
}

}  // namespace qm::sharing
