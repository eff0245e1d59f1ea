#pragma once

#include <QString>

namespace qm::foundation {

// Creates `path` with its parents and leaves it mode 0700. Refuses (false) a folder that
// exists but belongs to another user or is a symbolic link, so no one can plant files
// where we keep state or sockets.
bool makePrivateFolder(const QString& path);

// makePrivateFolder for `root` and for every folder from it down to `path` (which lies inside
// it). Under a folder that others can write, such as /tmp, a folder someone else made, or a
// symbolic link, anywhere on the way could be swapped under us: then nothing is made.
bool makePrivateFolderTree(const QString& root, const QString& path);

// Creates an empty file of mode 0600 when none exists; false when it cannot.
bool makePrivateFile(const QString& path);

}  // namespace qm::foundation
