#pragma once

#include <QString>

namespace qm::netext {

// netextd's state folder: $QM_NETEXT_STATE, else "quillmoor/netext" under the XDG state folder.
QString defaultStateFolder();
// Provider executables, each named by its provider bundle identifier: $QM_NETEXT_PROVIDERS,
// else "providers" beside netextd.
QString defaultProvidersFolder();

}  // namespace qm::netext
