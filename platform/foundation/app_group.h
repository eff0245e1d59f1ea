#pragma once

#include <QString>

#include <optional>

namespace qm::foundation {

// Root of all app-group containers: $QM_GROUP_CONTAINERS, else "quillmoor/group-containers"
// under the XDG data folder. Each group gets its own folder, so the host's group and
// Packetry's group are apart unless both name the same group.
QString appGroupContainersRoot();

// The container folder of `groupIdentifier`, created mode 0700; nullopt when the identifier is
// not a safe name or the folder cannot be made ours.
std::optional<QString> appGroupContainerPath(const QString& groupIdentifier);

}  // namespace qm::foundation
