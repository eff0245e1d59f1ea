/*
 * Finds the configuration that came with a start and puts the bundled rule-set files into a
 * working folder. resolve() tells three results apart: a handoff, no handoff, and an error.
 * seedBundledRuleSets() works file by file, so one that fails is logged and skipped while the rest
 * go on, and a repeated run copies just what is absent or differs in size.
 */
#include "macos/Packetry/system_extension_handoff.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/system_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::packetry {
namespace {

using foundation::SystemLog;

std::optional<qint64> sizeOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    return info.size();
}

void logSeedingFailure(const QString& name, const QString& reason) {
    SystemLog::write(QStringLiteral("[PacketTunnelProvider] seeding ") + name + QStringLiteral(" failed: ") + reason);
}

}  // namespace

Error SystemExtensionHandoff::handoffError(const QString& reason) {
    return Error::other(QStringLiteral("System extension handoff: ") + reason);
}

Result<std::optional<SystemExtensionHandoff>> SystemExtensionHandoff::resolve(
    const std::optional<QVariantMap>& options, const std::optional<netext::TunnelProviderProtocol>& protocol) {
    // The order is the priority: start options come before the provider configuration. The
    // pointers refer to the arguments, which outlive this call.
    std::vector<const QVariantMap*> candidates;
    if (options) candidates.push_back(&*options);
    if (protocol && protocol->providerConfiguration) candidates.push_back(&*protocol->providerConfiguration);
    for (const QVariantMap* candidate : candidates) {
        const auto it = candidate->find(QStringLiteral("config"));
        if (it == candidate->end()) continue;
        if (it->typeId() == QMetaType::QString && !it->toString().isEmpty()) {
            return std::optional(SystemExtensionHandoff{it->toString()});
        }
        // A "config" that is present but unusable ends the search. Start options with an empty
        // text give this error even when the protocol holds a usable one, and a value of another
        // type gets the same message.
        return handoffError(QStringLiteral("handoff carries an empty config"));
    }
    return std::optional<SystemExtensionHandoff>();
}

int SystemExtensionHandoff::seedBundledRuleSets(const QString& into) {
    const QString resourcesPath = foundation::Bundle::main().resourcesPath();
    const QDir source(resourcesPath + QStringLiteral("/rules"));
    if (resourcesPath.isEmpty() || !source.exists()) {
        SystemLog::write(QStringLiteral("[PacketTunnelProvider] no bundled rule-sets found in ") +
                         (resourcesPath.isEmpty() ? QStringLiteral("?") : resourcesPath));
        return 0;
    }
    const QStringList names = source.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString rules = into + QStringLiteral("/rules");
    QDir().mkpath(rules);

    int inPlace = 0;
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".srs"))) continue;
        if (!isSafeRuleSetFileName(name)) {
            logSeedingFailure(name, QStringLiteral("unsafe file name"));
            continue;
        }
        const QString from = source.filePath(name);
        const QString to = rules + QLatin1Char('/') + name;
        const auto existing = sizeOf(to);
        // Sizes alone are compared. A copy of 100 bytes against 4096 in the bundle is replaced
        // below, and so is an absent one, whose size is nullopt.
        if (existing && existing == sizeOf(from)) {
            ++inPlace;
            continue;
        }
        const QFileInfo destination(to);
        // QFile::copy does not overwrite, so an old entry has to go first. exists() follows links
        // and is false for a dangling one, hence the separate test for the link itself.
        if (destination.exists() || destination.isSymLink()) {
            // A link to a folder must go through QFile::remove, which takes away just the link. A
            // recursive removal would reach into the folder it points to.
            const bool removed = destination.isDir() && !destination.isSymLink() ? QDir(to).removeRecursively() : QFile::remove(to);
            if (!removed) {
                logSeedingFailure(name, QStringLiteral("cannot remove the old copy"));
                continue;
            }
        }
        QFile file(from);
        if (!file.copy(to)) {
            logSeedingFailure(name, file.errorString());
            continue;
        }
        ++inPlace;
    }
    return inPlace;
}

bool isSafeRuleSetFileName(const QString& name) {
    // ".." is refused anywhere in the name, so "a..b.srs" falls along with ".." itself.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

}  // namespace qm::packetry
