#pragma once

#include "common/json.h"

#include <QString>
#include <QStringView>

#include <optional>

// The rewrite steps of the engine configuration that need no service: pure functions over the
// configuration as App carries it.
namespace qm {

// The engine configuration as App carries it: base64 (standard, padded) of its UTF-8 JSON.
// Strict: anything else is a failure.
Result<Json> decodeConfig(QStringView encoded);
// Compact JSON, keys in their order, numbers in their kind.
QString encodeConfig(const Json& tree);

// The steps below answer their input unchanged when anything goes wrong.

// The "Proxy" selector's default becomes the zone, or "auto" without one.
QString setSelectorDefault(const QString& config, const std::optional<QString>& zone);
// Switches the engine's cache file off when the configuration has one.
QString withCacheFileDisabled(const QString& config);

}  // namespace qm
