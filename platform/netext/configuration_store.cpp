#include "platform/netext/configuration_store.h"

#include "common/json.h"
#include "platform/foundation/identifiers.h"

#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace qm::netext {

namespace {

QString text(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

}  // namespace

QString ConfigurationStore::Record::id() const { return text(configuration, "id"); }

std::optional<NetextError> validateConfiguration(const nlohmann::ordered_json& configuration) {
    auto invalid = [](const QString& why) { return vpnError(VpnErrorCode::ConfigurationInvalid, why); };
    if (!configuration.is_object()) return invalid(QStringLiteral("The configuration is not an object"));
    if (configuration.contains("enabled") && !configuration["enabled"].is_boolean())
        return invalid(QStringLiteral("\"enabled\" is not a boolean"));
    if (configuration.contains("localizedDescription") && !configuration["localizedDescription"].is_string())
        return invalid(QStringLiteral("\"localizedDescription\" is not a text"));
    const auto protocol = configuration.find("protocol");
    if (protocol == configuration.end() || !protocol->is_object())
        return invalid(QStringLiteral("The configuration has no tunnel protocol"));
    // The provider identifier names an executable the broker runs: it must stay a plain name.
    if (!foundation::isSafeIdentifier(text(*protocol, "providerBundleIdentifier")))
        return invalid(QStringLiteral("The provider bundle identifier is missing or not a plain identifier"));
    if (protocol->contains("providerConfiguration") && !(*protocol)["providerConfiguration"].is_object() &&
        !(*protocol)["providerConfiguration"].is_null())
        return invalid(QStringLiteral("The provider configuration is not a map"));
    return std::nullopt;
}

ConfigurationStore::ConfigurationStore(QString stateFolder) : m_file(stateFolder + QStringLiteral("/configurations.json")) {}

bool ConfigurationStore::load() {
    QFile file(m_file);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    const auto parsed = parseJson(file.readAll());
    if (!parsed || !parsed->is_array()) return false;
    const Json& json = *parsed;
    m_records.clear();
    for (const auto& item : json) {
        if (!item.is_object() || !item.contains("uid") || !item["uid"].is_number_unsigned()) continue;
        Record record{item["uid"].get<uid_t>(), text(item, "bundleId"), item.value("configuration", Json::object())};
        if (!record.id().isEmpty() && !validateConfiguration(record.configuration)) m_records.append(record);
    }
    return true;
}

QList<ConfigurationStore::Record> ConfigurationStore::ofApp(uid_t uid, const QString& bundleId) const {
    QList<Record> result;
    for (const auto& record : m_records) {
        if (record.uid == uid && record.bundleId == bundleId) result.append(record);
    }
    return result;
}

const ConfigurationStore::Record* ConfigurationStore::find(const QString& id) const {
    for (const auto& record : m_records) {
        if (record.id() == id) return &record;
    }
    return nullptr;
}

const ConfigurationStore::Record* ConfigurationStore::findOfApp(const QString& id, uid_t uid, const QString& bundleId) const {
    const Record* record = find(id);
    return record && record->uid == uid && record->bundleId == bundleId ? record : nullptr;
}

std::optional<NetextError> ConfigurationStore::save(uid_t uid, const QString& bundleId, Json& configuration) {
    if (auto error = validateConfiguration(configuration)) return error;
    QString id = text(configuration, "id");
    const QList<Record> before = m_records;
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        configuration["id"] = id.toStdString();
        m_records.append({uid, bundleId, configuration});
    } else {
        auto it = std::find_if(m_records.begin(), m_records.end(), [&](const Record& r) { return r.id() == id; });
        if (it == m_records.end() || it->uid != uid || it->bundleId != bundleId)
            return vpnError(VpnErrorCode::ConfigurationStale, QStringLiteral("The configuration no longer exists"));
        it->configuration = configuration;
    }
    if (!persist()) {
        m_records = before;
        return vpnError(VpnErrorCode::ConfigurationReadWriteFailed, QStringLiteral("The configurations could not be written"));
    }
    return std::nullopt;
}

std::optional<NetextError> ConfigurationStore::remove(const QString& id) {
    const QList<Record> before = m_records;
    m_records.removeIf([&](const Record& r) { return r.id() == id; });
    if (!persist()) {
        m_records = before;
        return vpnError(VpnErrorCode::ConfigurationReadWriteFailed, QStringLiteral("The configurations could not be written"));
    }
    return std::nullopt;
}

bool ConfigurationStore::persist() const {
    Json list = Json::array();
    for (const auto& record : m_records)
        list.push_back({{"uid", record.uid}, {"bundleId", record.bundleId.toStdString()}, {"configuration", record.configuration}});
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string bytes = list.dump(2);
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

}  // namespace qm::netext
