#pragma once

#include "common/result.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace qm {

// Where the bearer token lives: never in the preferences file, never in a log line.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<Result<std::optional<QString>>> read(QString key) = 0;
    virtual QCoro::Task<Result<void>> write(QString key, QString secret) = 0;
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;
};

// The desktop's Secret Service when one answers; otherwise a private file beside the
// preferences, with one warning in the log.
QCoro::Task<std::unique_ptr<SecretStore>> openSecretStore();

}  // namespace qm
