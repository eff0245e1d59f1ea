#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// How a chosen zone is applied: which configuration, which zone, and whether a running
// tunnel restarts with it.
struct ZoneConfigOptions {
    bool freshConfig = false;
    bool useStoredZone = false;
    bool restartIfStarted = true;
    std::optional<QString> zone{};  // none: the automatic choice
};

using ZoneSelectedAction = std::function<QCoro::Task<>(ZoneConfigOptions)>;

}  // namespace qm
