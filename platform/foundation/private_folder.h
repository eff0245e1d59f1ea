#pragma once

#include <QString>

namespace qm::foundation {

// Creates `path` with its parents and leaves it mode 0700. Refuses (false) a folder that
// exists but belongs to another user or is a symbolic link, so no one can plant files
// where we keep state or sockets.
bool makePrivateFolder(const QString& path);

// Creates an empty file of mode 0600 when none exists; false when it cannot.
bool makePrivateFile(const QString& path);

}  // namespace qm::foundation
