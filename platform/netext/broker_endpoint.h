#pragma once

#include <QString>

namespace qm::netext {

// Where netextd listens: $QM_NETEXT_SOCKET, else "quillmoor-netext/netextd.sock" under
// $XDG_RUNTIME_DIR (or a per-user folder in /tmp). Its folder is kept mode 0700.
QString brokerSocketPath();

// A connected, close-on-exec socket to `path` whose peer runs as this user; -1 otherwise.
int connectToBroker(const QString& path);

// A listening socket at `path` after making its folder private and removing a stale socket;
// -1 when the folder is not ours or the address is taken by a live broker.
int listenAsBroker(const QString& path);

}  // namespace qm::netext
