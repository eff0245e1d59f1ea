/*
 * Keeps the VPN configurations in a list in memory and mirrors that list to one JSON file. load
 * fills the list and skips entries that fail the checks; the lookups then work on memory and never
 * touch the disk. A change edits the list first and then has persist rewrite the whole file, and a
 * failed write comes back to the caller as an error. validateConfiguration guards both saving and
 * loading, so a record in the list has a protocol and a plain provider identifier.
 */
#include "platform/netext/configuration_store.h"

#include "common/json.h"
#include "common/log.h"
#include "platform/foundation/identifiers.h"
#include "platform/netext/messages.h"

#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <utility>

namespace qm::netext {

namespace {

const Logger kLog(QStringLiteral("[netextd] "));

// Gives an empty string when the key is missing or its value is not a string, so callers test for
// emptiness and the typed get never throws.
QString text(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// A stored entry, checked as a newly saved configuration is.
Result<ConfigurationStore::Record> recordFrom(const nlohmann::ordered_json& item) {
    const auto uid = readInt(item, "uid");
    if (!uid) return uid.error();
    // Checked on the wide value before the cast: 4294967296 would otherwise narrow to 0, which is
    // root's uid, and give the entry to another user.
    if (!std::in_range<uid_t>(*uid)) return Error::other(QStringLiteral("\"uid\" is out of range"));
    const auto bundleId = readText(item, "bundleId");
    if (!bundleId) return bundleId.error();
    const auto configuration = readObject(item, "configuration");
    if (!configuration) return configuration.error();
    if (const auto invalid = validateConfiguration(*configuration)) return Error::other(invalid->description);
    ConfigurationStore::Record record{uid_t(*uid), *bundleId, *configuration};
    // Validation accepts a configuration without an id because a new one has none yet; in a stored
    // entry it would leave lookups by id nothing to match.
    if (record.id().isEmpty()) return Error::other(QStringLiteral("the configuration has no id"));
    return record;
}

}  // namespace

QString ConfigurationStore::Record::id() const { return text(configuration, "id"); }

// The id is not checked here, since save assigns one afterwards. The protocol, which
// readConfiguration treats as optional, is required.
std::optional<NetextError> validateConfiguration(const nlohmann::ordered_json& configuration) {
    auto invalid = [](const QString& why) { return vpnError(VpnErrorCode::ConfigurationInvalid, why); };
    // Every field an app reads back must read cleanly, or every app that loads it fails.
    const auto read = messages::readConfiguration(configuration);
    if (!read) return invalid(QStringLiteral("The configuration is malformed: ") + read.error().message);
    if (!read->protocol) return invalid(QStringLiteral("The configuration has no tunnel protocol"));
    // The provider identifier names an executable the broker runs: it must stay a plain name.
    if (!foundation::isSafeIdentifier(read->protocol->providerBundleIdentifier))
        return invalid(QStringLiteral("The provider bundle identifier is missing or not a plain identifier"));
    return std::nullopt;
}

ConfigurationStore::ConfigurationStore(QString stateFolder) : m_file(stateFolder + QStringLiteral("/configurations.json")) {}

bool ConfigurationStore::load() {
    QFile file(m_file);
    // A file that does not exist yet means an empty store, not a failure. On a false return
    // m_records stays as it was.
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    auto records = readStoredConfigurations(file.readAll());
    if (!records) return false;
    m_records = *std::move(records);
    return true;
}

// A bad entry costs that entry alone, while bytes that are no list fail as a whole. persist writes
// just what was kept, so a skipped entry leaves the file at the next change.
Result<QList<ConfigurationStore::Record>> readStoredConfigurations(QByteArrayView json) {
    const auto parsed = parseJson(json);
    if (!parsed) return parsed.error();
    if (!parsed->is_array()) return Error::format(QStringLiteral("the stored configurations are not a list"));
    QList<ConfigurationStore::Record> records;
    for (const auto& item : *parsed) {
        auto record = recordFrom(item);
        if (!record) {
            kLog.warning(QStringLiteral("skipped a malformed stored configuration: ") + record.error().message);
            continue;
        }
        records.append(*std::move(record));
    }
    return records;
}

QList<ConfigurationStore::Record> ConfigurationStore::ofApp(uid_t uid, const QString& bundleId) const {
    QList<Record> result;
    for (const auto& record : m_records) {
        if (record.uid == uid && record.bundleId == bundleId) result.append(record);
    }
    return result;
}

// The pointer goes into m_records and holds only until the list next changes; copy the record to
// keep it longer.
const ConfigurationStore::Record* ConfigurationStore::find(const QString& id) const {
    for (const auto& record : m_records) {
        if (record.id() == id) return &record;
    }
    return nullptr;
}

// Another app's id gives null just as an unknown one does, so the caller cannot tell the two
// apart.
const ConfigurationStore::Record* ConfigurationStore::findOfApp(const QString& id, uid_t uid, const QString& bundleId) const {
    const Record* record = find(id);
    return record && record->uid == uid && record->bundleId == bundleId ? record : nullptr;
}

// Replaces the whole stored object instead of merging fields, so the app must send all it wants
// kept. A new id is also written into the caller's object, which is how the caller learns it.
std::optional<NetextError> ConfigurationStore::save(uid_t uid, const QString& bundleId, Json& configuration) {
    if (auto error = validateConfiguration(configuration)) return error;
    QString id = text(configuration, "id");
    // QList shares its data until one side changes, so this copy is cheap. The append or the
    // non-const begin below detaches m_records and leaves the copy intact for the rollback.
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

// Takes no user or bundle identifier, so the caller settles ownership first, for example with
// findOfApp. An unknown id is no error: nothing is removed and the same list is written again.
std::optional<NetextError> ConfigurationStore::remove(const QString& id) {
    const QList<Record> before = m_records;
    m_records.removeIf([&](const Record& r) { return r.id() == id; });
    if (!persist()) {
        m_records = before;
        return vpnError(VpnErrorCode::ConfigurationReadWriteFailed, QStringLiteral("The configurations could not be written"));
    }
    return std::nullopt;
}

// An unknown id, or a configuration without this part, counts as done and causes no write.
std::optional<NetextError> ConfigurationStore::dropProviderConfiguration(const QString& id) {
    auto it = std::find_if(m_records.begin(), m_records.end(), [&](const Record& r) { return r.id() == id; });
    if (it == m_records.end()) return std::nullopt;
    Json& protocol = it->configuration["protocol"];
    if (!protocol.contains("providerConfiguration")) return std::nullopt;
    const QList<Record> before = m_records;
    protocol.erase("providerConfiguration");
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
    // Set before the content is written, so the text is never in a file that other users can read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string bytes = list.dump(2);
    // The result needs no check: QSaveFile remembers a write error, and commit then returns false
    // and leaves the old file in place.
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

}  // namespace qm::netext
