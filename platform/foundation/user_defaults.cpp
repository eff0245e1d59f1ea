/*
 * Keeps typed values by key in an SQLite file, one for each suite or bundle identifier. suite()
 * and standard() choose a folder and file name and meet in open(), which hands out one shared
 * object per path for as long as somebody holds it. setValue() stores a value as a kind and bytes,
 * and value() turns them back. Nothing read is cached, so a change committed by another process
 * shows at the next read.
 */
#include "platform/foundation/user_defaults.h"

#include "common/json.h"
#include "platform/foundation/app_group.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/identifiers.h"
#include "platform/foundation/private_folder.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/variant_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <functional>
#include <map>

namespace qm::foundation {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Stored kinds keep the value's type across processes: a bool stays a bool, bytes stay bytes.
enum class Kind { Text, Boolean, Integer, Real, Data, Structure };

struct Encoded {
    // Stored as its number, so the order of Kind is part of the file format: 0 is Text, 5 is
    // Structure. New kinds belong at the end.
    Kind kind;
    QByteArray text;
};

// The exact width of a number is not kept: an int comes back as a 64-bit integer and a float as a
// double.
Encoded encode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: return {Kind::Text, value.toString().toUtf8()};
    case QMetaType::Bool: return {Kind::Boolean, value.toBool() ? "1" : "0"};
    case QMetaType::Double:
    // 17 significant digits bring every finite double back exactly; 0.1 is stored as
    // 0.10000000000000001.
    case QMetaType::Float: return {Kind::Real, QByteArray::number(value.toDouble(), 'g', 17)};
    case QMetaType::QByteArray: return {Kind::Data, value.toByteArray().toBase64()};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return {Kind::Integer, QByteArray::number(value.toLongLong())};
    // Lists, maps and other types not named above go through JSON and come back as the types
    // fromJson() gives.
    default: return {Kind::Structure, encodeJson(toJson(value))};
    }
}

// A kind outside the enum, or a structure that does not parse, gives an invalid value, which
// callers cannot tell from a missing key.
QVariant decode(int kind, const QByteArray& text) {
    switch (Kind(kind)) {
    case Kind::Text: return QString::fromUtf8(text);
    case Kind::Boolean: return text == "1";
    case Kind::Integer: return QVariant::fromValue(text.toLongLong());
    case Kind::Real: return text.toDouble();
    case Kind::Data: return QByteArray::fromBase64(text);
    case Kind::Structure: {
        const auto json = parseJson(text);
        return json ? fromJson(*json) : QVariant();
    }
    }
    return {};
}

QString defaultsFolder() {
    const QString fromEnvironment = qEnvironmentVariable("QM_DEFAULTS_DIR");
    if (!fromEnvironment.isEmpty()) return QDir::cleanPath(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/quillmoor/defaults");
}

// Suites are shared per file within a process: one connection, one lock.
std::shared_ptr<UserDefaults> shared(const QString& path, const std::function<std::shared_ptr<UserDefaults>()>& make) {
    static std::mutex mutex;
    // Weak pointers, so this map does not keep a database open: the connection closes with its
    // last user.
    static std::map<QString, std::weak_ptr<UserDefaults>> open;
    std::lock_guard lock(mutex);
    if (auto existing = open[path].lock()) return existing;
    // Runs under the lock, so two threads asking for the same path cannot open it twice. A failure
    // is not remembered, and the next call tries again.
    auto made = make();
    if (made) open[path] = made;
    return made;
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString& name) {
    if (!isSafeIdentifier(name)) return nullptr;
    const auto container = appGroupContainerPath(name);
    if (!container) return nullptr;
    const QString folder = *container + QLatin1String("/Library/Preferences");
    if (!makePrivateFolder(folder)) return nullptr;
    // The name serves as folder and as file: suite "a.b" lives in
    // a.b/Library/Preferences/a.b.sqlite under the containers' root.
    return open(folder + QLatin1Char('/') + name + QLatin1String(".sqlite"));
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    QString domain = Bundle::main().identifier();
    // A program without a bundle has an empty identifier, which fails the check and gets this
    // fixed name.
    if (!isSafeIdentifier(domain)) domain = QStringLiteral("quillmoor");
    const QString folder = defaultsFolder();
    if (!makePrivateFolder(folder)) return nullptr;
    return open(folder + QLatin1Char('/') + domain + QLatin1String(".sqlite"));
}

std::shared_ptr<UserDefaults> UserDefaults::open(const QString& filePath) {
    // The path is the key of the shared map, so a relative and an absolute spelling must come out
    // the same.
    const QString path = QFileInfo(filePath).absoluteFilePath();
    return shared(path, [&]() -> std::shared_ptr<UserDefaults> {
        // Made before SQLite opens it, so that the database starts with mode 0600 rather than
        // SQLite's default. SQLite takes an empty file as an empty database.
        if (!makePrivateFile(path)) return nullptr;
        std::shared_ptr<UserDefaults> defaults(new UserDefaults(path));
        // The constructor reports failure through a null m_db; such an object is dropped here.
        return defaults->m_db ? defaults : nullptr;
    });
}

UserDefaults::UserDefaults(QString path) : m_path(std::move(path)) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails. It carries the error text, so it
        // is read first and closed after.
        SystemLog::write(QStringLiteral("[UserDefaults] cannot open ") + m_path + QStringLiteral(": ") +
                         QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // Set before the first statement, so that the setup below also waits for another process's
    // lock, up to five seconds, instead of failing at once.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (!execute("PRAGMA journal_mode=WAL") ||
        !execute("CREATE TABLE IF NOT EXISTS defaults(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value BLOB NOT NULL)")) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

// Closing a null handle, as left by a failed constructor, does nothing.
UserDefaults::~UserDefaults() { sqlite3_close(m_db); }

bool UserDefaults::execute(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QVariant UserDefaults::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    if (!m_db) return {};
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT kind, value FROM defaults WHERE key = ?1", -1, &statement, nullptr) != SQLITE_OK)
        return {};
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_bind_text(statement, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_TRANSIENT);
    QVariant result;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // For an empty value SQLite returns a null pointer and size 0, which makes an empty array;
        // a stored empty text thus stays a valid string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 1));
        result = decode(sqlite3_column_int(statement, 0), QByteArray(bytes, sqlite3_column_bytes(statement, 1)));
    }
    sqlite3_finalize(statement);
    return result;
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant stored = value(key);
    // No conversion: a key that holds the integer 5 gives nullopt, not "5".
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return stored.toString();
}

bool UserDefaults::boolean(const QString& key) const {
    const QVariant stored = value(key);
    // Only a stored bool counts; the integer 1 or the text "1" gives false, as a missing key does.
    return stored.typeId() == QMetaType::Bool && stored.toBool();
}

bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    // An invalid value means removal. remove() takes m_mutex itself, so it is called before the
    // lock below.
    if (!value.isValid()) return remove(key);
    std::lock_guard lock(m_mutex);
    if (!m_db) return false;
    sqlite3_stmt* statement = nullptr;
    // The kind is replaced along with the value, so a key may change its type from one write to
    // the next.
    const char* sql =
        "INSERT INTO defaults(key, kind, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    const QByteArray keyBytes = key.toUtf8();
    const Encoded encoded = encode(value);
    sqlite3_bind_text(statement, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 2, int(encoded.kind));
    sqlite3_bind_blob(statement, 3, encoded.text.constData(), int(encoded.text.size()), SQLITE_TRANSIENT);
    // Anything but SQLITE_DONE, such as a lock still held after the timeout, means that the value
    // was not stored.
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

bool UserDefaults::remove(const QString& key) {
    std::lock_guard lock(m_mutex);
    if (!m_db) return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM defaults WHERE key = ?1", -1, &statement, nullptr) != SQLITE_OK) return false;
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_bind_text(statement, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_TRANSIENT);
    // Deleting a key that does not exist also ends in SQLITE_DONE, so it counts as success.
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

}  // namespace qm::foundation
