#pragma once

#include "common/result.h"
#include "platform/netext/netext_error.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <sys/types.h>

namespace qm::netext {

// The VPN configurations of every app, kept in "configurations.json" (mode 0600) in the
// broker's state folder and rewritten atomically on each change, so a killed broker, host or
// provider never loses one. A configuration belongs to the app (user and bundle identifier)
// that saved it first; other apps neither see nor change it.
class ConfigurationStore {
public:
    using Json = nlohmann::ordered_json;

    struct Record {
        uid_t uid = 0;
        QString bundleId;
        Json configuration;  // {"id", "enabled", "localizedDescription", "protocol"}
        QString id() const;
    };

    explicit ConfigurationStore(QString stateFolder);
    bool load();

    QList<Record> ofApp(uid_t uid, const QString& bundleId) const;
    const Record* find(const QString& id) const;
    const Record* findOfApp(const QString& id, uid_t uid, const QString& bundleId) const;
    QList<Record> all() const { return m_records; }

    // A configuration without "id" is new and gets one. Fails for an unknown id, another app's
    // id, a malformed configuration or when the file cannot be written.
    std::optional<NetextError> save(uid_t uid, const QString& bundleId, Json& configuration);
    std::optional<NetextError> remove(const QString& id);
    // Drops the provider configuration of a saved configuration: a handoff, once taken, must
    // not stay on disk.
    std::optional<NetextError> dropProviderConfiguration(const QString& id);

private:
    bool persist() const;
    QString m_file;
    QList<Record> m_records;
};

// The records a "configurations.json" holds; an entry that is not a valid configuration is
// skipped and logged. An error when the bytes are not a JSON list.
Result<QList<ConfigurationStore::Record>> readStoredConfigurations(QByteArrayView json);

// Checks a configuration as an app sends it; nullopt when it is acceptable.
std::optional<NetextError> validateConfiguration(const nlohmann::ordered_json& configuration);

}  // namespace qm::netext
