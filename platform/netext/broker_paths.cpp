/*
 * Picks the broker's two folders from the environment, treating an empty variable like an unset
 * one; neither folder is created or checked here.
 */
#include "platform/netext/broker_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace qm::netext {

QString defaultStateFolder() {
    const QString fromEnvironment = qEnvironmentVariable("QM_NETEXT_STATE");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
    // With neither variable set and the home folder /home/ann, this gives
    // /home/ann/.local/state/quillmoor/netext.
    return base + QStringLiteral("/quillmoor/netext");
}

QString defaultProvidersFolder() {
    const QString fromEnvironment = qEnvironmentVariable("QM_NETEXT_PROVIDERS");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/providers");
}

}  // namespace qm::netext
