#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qm::sharing {

// The photo library of the desktop: albums are folders under the user's pictures folder
// (XDG_PICTURES_DIR). Access is asked for once and remembered in a small record file;
// it is refused when the pictures folder cannot be made or written.
class PhotoGallery {
public:
    // The user's pictures folder, and the record under $XDG_CONFIG_HOME/quillmoor.
    static PhotoGallery& shared();

    PhotoGallery(QString picturesFolder, QString accessRecord);

    const QString& picturesFolder() const { return m_pictures; }

    bool hasAccess() const;
    // Grants and remembers access when the pictures folder can be written; false otherwise.
    bool requestAccess();

    // Saves an image (PNG or JPEG bytes) into the album under `name`, with the extension of
    // its format and never over an existing picture; answers the file written. Album and
    // name must be bare names.
    Result<QString> saveImage(const QByteArray& bytes, const QString& album, const QString& name);

private:
    QString m_pictures;
    QString m_accessRecord;
};

}  // namespace qm::sharing
