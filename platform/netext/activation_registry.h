#pragma once

#include "common/result.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm::netext {

// Which system extensions the user has allowed, with the version installed; kept in
// "activations.json" (mode 0600) in the broker's state folder.
class ActivationRegistry {
public:
    struct Installed {
        QString shortVersion;
        QString bundleVersion;
        bool operator==(const Installed&) const = default;
    };

    explicit ActivationRegistry(QString stateFolder);
    bool load();

    std::optional<Installed> installed(const QString& identifier) const;
    bool install(const QString& identifier, const Installed& version);
    bool reset(const QString& identifier);
    nlohmann::ordered_json describe() const;

private:
    bool persist() const;
    QString m_file;
    QMap<QString, Installed> m_installed;
};

// The entries an "activations.json" holds; an entry without both versions is skipped and
// logged. An error when the bytes are not a JSON object.
Result<QMap<QString, ActivationRegistry::Installed>> readActivations(QByteArrayView json);

}  // namespace qm::netext
