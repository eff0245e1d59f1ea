#pragma once

#include "common/async.h"
#include "common/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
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
using SecretStoreOpener = std::function<QCoro::Task<std::unique_ptr<SecretStore>>()>;
// A store that opens the one `open` gives once `opening` completes; its calls wait until then.
// The start-up hands it out at once and lets the Secret Service probe wait for the first frame.
std::unique_ptr<SecretStore> openSecretStoreAfter(Shared<void> opening, SecretStoreOpener open = &openSecretStore);

}  // namespace qm
