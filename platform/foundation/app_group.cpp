/*
 * Finds the root of the group containers and makes a group's folder below it. The identifier is
 * checked before it becomes part of a path.
 */
#include "platform/foundation/app_group.h"

#include "platform/foundation/identifiers.h"
#include "platform/foundation/private_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace qm::foundation {

QString appGroupContainersRoot() {
    const QString fromEnvironment = qEnvironmentVariable("QM_GROUP_CONTAINERS");
    if (!fromEnvironment.isEmpty()) return QDir::cleanPath(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1String("/quillmoor/group-containers");
}

std::optional<QString> appGroupContainerPath(const QString& groupIdentifier) {
    if (!isSafeIdentifier(groupIdentifier)) return std::nullopt;
    const QString root = appGroupContainersRoot();
    const QString path = root + QLatin1Char('/') + groupIdentifier;
    // The root comes first, so the group's folder is made inside a parent that is already ours and
    // closed to others.
    if (!makePrivateFolder(root) || !makePrivateFolder(path)) return std::nullopt;
    return path;
}

}  // namespace qm::foundation
