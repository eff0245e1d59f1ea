#pragma once

#include "common/result.h"
#include "platform/netext/tunnel_provider_protocol.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qm::packetry {

// The engine configuration that the host handed over with the start (system-extension
// packaging). Its presence decides how the extension runs.
struct SystemExtensionHandoff {
    QString config;  // never empty

    // The first of the start options and the protocol's provider configuration that has "config"
    // decides: a non-empty text is the handoff, anything else is refused. Neither: no handoff.
    static Result<std::optional<SystemExtensionHandoff>> resolve(const std::optional<QVariantMap>& options,
                                                                 const std::optional<netext::TunnelProviderProtocol>& protocol);
    static Error handoffError(const QString& reason);

    // Copies the ".srs" files of the resources' "rules" folder into `into`/rules, leaving files
    // of the same size alone; answers how many are in place. Never fails.
    static int seedBundledRuleSets(const QString& into);

    bool operator==(const SystemExtensionHandoff&) const = default;
};

// A rule-set file name that stays inside the rules folder: no path separator, no "..", no NUL
// or other control character.
bool isSafeRuleSetFileName(const QString& name);

}  // namespace qm::packetry
