#pragma once

#include <QString>

namespace qm::prefs {

// Every key the service client writes lives under one namespace.
inline QString key(const char* name) { return QStringLiteral("tarbeck.quillmoor.v1.") + QLatin1String(name); }

}  // namespace qm::prefs
