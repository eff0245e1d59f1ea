#pragma once

#include "common/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace qm {

class KeyValueStore;

// The service's handle on the preferences for the sign-in keys; keys are passed whole.
class PreferencesStore {
public:
    explicit PreferencesStore(KeyValueStore& store);

    std::optional<QString> getString(const QString& key) const;
    QCoro::Task<Result<void>> setString(QString key, QString text);
    QCoro::Task<Result<void>> setInt(QString key, qint64 value);
    QCoro::Task<Result<void>> remove(QString key);

private:
    KeyValueStore& m_store;
};

}  // namespace qm
