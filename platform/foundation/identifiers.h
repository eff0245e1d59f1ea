#pragma once

#include <QString>

namespace qm::foundation {

// Reverse-DNS style names (bundle, group and suite identifiers) end up as file names, so only
// letters, digits, '.', '-' and '_' pass, never a leading dot and never "..".
bool isSafeIdentifier(const QString& name);

}  // namespace qm::foundation
