/*
 * Keeps the allowed extensions in a map and mirrors it to a JSON file. load() fills the map
 * through readActivations(), while install() and reset() change the map first and then have
 * persist() rewrite the whole file from describe(). Lookups are answered from memory, so load()
 * has to run before the first change, or the rewrite would drop the entries already on disk.
 */
#include "platform/netext/activation_registry.h"

#include "common/json.h"
#include "common/log.h"

#include <QFile>
#include <QSaveFile>

namespace qm::netext {

namespace {
const Logger kLog(QStringLiteral("[netextd] "));
}

ActivationRegistry::ActivationRegistry(QString stateFolder) : m_file(stateFolder + QStringLiteral("/activations.json")) {}

bool ActivationRegistry::load() {
    QFile file(m_file);
    // No file yet means nothing was installed, which is a valid empty state.
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    auto installed = readActivations(file.readAll());
    if (!installed) return false;
    m_installed.insert(*installed);
    return true;
}

Result<QMap<QString, ActivationRegistry::Installed>> readActivations(QByteArrayView json) {
    const auto parsed = parseJson(json);
    if (!parsed) return parsed.error();
    if (!parsed->is_object()) return Error::format(QStringLiteral("the activations are not an object"));
    QMap<QString, ActivationRegistry::Installed> installed;
    for (const auto& [identifier, item] : parsed->items()) {
        const auto shortVersion = readText(item, "shortVersion");
        const auto bundleVersion = readText(item, "bundleVersion");
        // One bad entry costs only itself; the rest still load.
        if (!shortVersion || !bundleVersion) {
            kLog.warning(QStringLiteral("skipped a malformed activation entry: ") +
                         (shortVersion ? bundleVersion.error() : shortVersion.error()).message);
            continue;
        }
        installed.insert(QString::fromStdString(identifier), {*shortVersion, *bundleVersion});
    }
    return installed;
}

std::optional<ActivationRegistry::Installed> ActivationRegistry::installed(const QString& identifier) const {
    const auto it = m_installed.find(identifier);
    if (it == m_installed.end()) return std::nullopt;
    return *it;
}

bool ActivationRegistry::install(const QString& identifier, const Installed& version) {
    m_installed.insert(identifier, version);
    return persist();
}

bool ActivationRegistry::reset(const QString& identifier) {
    m_installed.remove(identifier);
    return persist();
}

nlohmann::ordered_json ActivationRegistry::describe() const {
    auto json = nlohmann::ordered_json::object();
    for (auto it = m_installed.begin(); it != m_installed.end(); ++it)
        json[it.key().toStdString()] = {{"shortVersion", it->shortVersion.toStdString()}, {"bundleVersion", it->bundleVersion.toStdString()}};
    return json;
}

bool ActivationRegistry::persist() const {
    // QSaveFile writes to a temporary file and commit() renames it over the target, so a failed
    // write leaves the previous activations intact.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string bytes = describe().dump(2);
    // A failed write is remembered by QSaveFile and makes commit() return false, so its result is
    // not checked here.
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

}  // namespace qm::netext
