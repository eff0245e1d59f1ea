#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace qm::sharing {

// A file handed over as bytes; its name is a bare file name (a path is refused).
struct SharedFile {
    QByteArray bytes;
    QString mimeType;
    QString name;
};

struct ShareRequest {
    QString text;
    QList<SharedFile> files;
    QRect anchor;  // in window coordinates: where the sheet points from
};

// How a share ended, as far as the sheet can tell.
enum class ShareStatus { done, dismissed, unavailable };

// The status, and the paths written when the person saved the files.
struct ShareOutcome {
    ShareStatus status = ShareStatus::unavailable;
    QStringList savedFiles;
};

}  // namespace qm::sharing
