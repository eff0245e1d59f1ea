#pragma once

#include "common/result.h"
#include "platform/sharing/share_request.h"

#include <QStringList>

namespace qm::sharing {

// True for a bare file name: not empty, not "." or "..", no "/" and no NUL.
bool isBareFileName(const QString& name);

// The first of "name.ext", "name (2).ext", ... that does not exist in `folder`.
QString unusedFileName(const QString& folder, const QString& name);

// Writes every file into `folder` under an unused name (nothing is overwritten) and
// answers the paths written. A file whose name is not bare fails the whole call before
// anything is written.
Result<QStringList> saveSharedFiles(const QString& folder, const QList<SharedFile>& files);

}  // namespace qm::sharing
