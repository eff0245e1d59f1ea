#pragma once

#include "common/json.h"

#include <QStringList>

namespace qm {

// The structural problems of an engine configuration as short issue texts ("kind" or
// "kind:subject"), in the order found; empty when none. A rewrite is acceptable when it adds
// no issue that the original did not have.
QStringList validateEngineConfig(const Json& config);

}  // namespace qm
