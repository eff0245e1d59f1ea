#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace qm {

// The 27 locale tags with their native language names, in the order the app offers them;
// the keys are the supported locales.
const std::vector<std::pair<QString, QString>>& languageNativeNames();

}  // namespace qm
