#pragma once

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

}  // namespace qm::netext
