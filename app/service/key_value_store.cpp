/*
 * Keeps typed preferences in one SQLite table with a copy of them in a hash. open() prepares the
 * file and loads the readable rows; after that the getters look only at the hash, while setters
 * and removals go through write() and erase(), which change the table first and the hash only once
 * SQLite reports success, so the two agree. The store of the run sits in sharedSlot(), filled on
 * first use either directly or from the future that openSharedAhead() leaves in sharedOpening(). A
 * failed opening still yields a store, with an error in place of a database handle.
 */
#include "app/service/key_value_store.h"

#include "app/service/stored_values.h"
#include "platform/foundation/private_folder.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <future>

namespace qm {
namespace {

// Kinds as stored in the `kind` column; a list travels as a JSON array of texts.
enum class Kind : int { Text = 0, Integer = 1, Boolean = 2, TextList = 3 };

// A static inside the function is made on the first call, so code that runs during static
// initialisation can use it as well.
std::unique_ptr<KeyValueStore>& sharedSlot() {
    static std::unique_ptr<KeyValueStore> slot;
    return slot;
}

// The future is valid only from openSharedAhead() until shared() takes its result or
// installShared() clears it; valid() thus tells whether an opening is pending.
std::future<Result<std::unique_ptr<KeyValueStore>>>& sharedOpening() {
    static std::future<Result<std::unique_ptr<KeyValueStore>>> opening;
    return opening;
}

// Call it before closing the handle, since the message belongs to the connection. The handle is
// null when SQLite could not even allocate one.
Error sqliteError(sqlite3* db, const QString& what) {
    return Error::io(what + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
}

// A prepared statement that finalises itself.
class Statement {
public:
    // The result code is not kept: on failure SQLite leaves the statement null, which operator
    // bool shows, and the reason stays on the connection for sqliteError().
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the buffer dies on return.
// The length counts bytes, not characters: "é" is one QChar but two bytes.
void bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The explicit length keeps a text with embedded null characters whole; a NULL column comes out as
// an empty string.
QString columnText(sqlite3_stmt* stmt, int index) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)),
                             sqlite3_column_bytes(stmt, index));
}

// Column numbers follow the SELECT in open(): 0 key, 1 kind, 2 value. An unknown kind or an
// unreadable list gives nothing, and open() then leaves the row out of memory but untouched in the
// file.
std::optional<KeyValueStore::Value> readRow(sqlite3_stmt* stmt) {
    switch (Kind(sqlite3_column_int(stmt, 1))) {
    case Kind::Text: return KeyValueStore::Value(columnText(stmt, 2));
    case Kind::Integer: return KeyValueStore::Value(qint64(sqlite3_column_int64(stmt, 2)));
    case Kind::Boolean: return KeyValueStore::Value(sqlite3_column_int64(stmt, 2) != 0);
    case Kind::TextList: {
        auto list = readStoredTextList(columnText(stmt, 2).toUtf8());
        if (!list) return std::nullopt;
        return KeyValueStore::Value(*std::move(list));
    }
    }
    return std::nullopt;
}

// The folder is ours and private, the file no link and mode 0600, before anything is written.
Result<void> makePrivateStore(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!foundation::makePrivateFolder(folder)) return Error::io(QStringLiteral("Cannot make a private folder at ") + folder);
    if (!foundation::makePrivateFile(path)) return Error::io(QStringLiteral("Cannot open ") + path);
    return {};
}

}  // namespace

KeyValueStore::KeyValueStore(sqlite3* db, QHash<QString, Value> values) : m_db(db), m_values(std::move(values)) {}

// m_db stays null here, so write() and erase() must test m_openError before they use it.
KeyValueStore::KeyValueStore(Error openError) : m_openError(std::move(openError)) {}

KeyValueStore::~KeyValueStore() { sqlite3_close_v2(m_db); }

Result<std::unique_ptr<KeyValueStore>> KeyValueStore::open(const QString& path) {
    if (auto made = makePrivateStore(path); !made) return made.error();
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE SQLite never makes the file itself, so makePrivateStore() has to
    // come first. FULLMUTEX lets the handle pass from the opening worker to other threads; it
    // guards the connection, not m_values.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const Error error = sqliteError(db, QStringLiteral("Cannot open preferences"));
        // A failed open can still leave a handle that must be closed, after its message has been
        // copied.
        sqlite3_close_v2(db);
        return error;
    }
    // A statement that meets another connection's lock retries for up to 2000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(db, 2000);
    // WAL with NORMAL sync: a committed write is in the log before the call returns, which a
    // crash of the process cannot undo.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const Error error = sqliteError(db, QStringLiteral("Cannot prepare preferences"));
        sqlite3_close_v2(db);
        return error;
    }
    QHash<QString, Value> values;
    Statement select(db, "SELECT key, kind, value FROM prefs");
    if (!select) {
        const Error error = sqliteError(db, QStringLiteral("Cannot read preferences"));
        sqlite3_close_v2(db);
        return error;
    }
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        if (auto value = readRow(select.get())) values.insert(columnText(select.get(), 0), std::move(*value));
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(db, std::move(values)));
}

QString KeyValueStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quillmoor/preferences.sqlite");
}

// get() waits for a pending opening and also empties the future, so its result is taken once. A
// store that failed to open is kept in the slot too: later calls return it with the same error and
// do not try the file again.
KeyValueStore& KeyValueStore::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        auto& opening = sharedOpening();
        auto opened = opening.valid() ? opening.get() : open(defaultPath());
        slot = opened ? std::move(*opened) : std::unique_ptr<KeyValueStore>(new KeyValueStore(opened.error()));
    }
    return *slot;
}

// Does nothing when the store exists or is already being opened. The path is worked out on the
// calling thread, before the worker starts.
void KeyValueStore::openSharedAhead() {
    if (sharedSlot() || sharedOpening().valid()) return;
    sharedOpening() = std::async(std::launch::async, [path = defaultPath()] { return open(path); });
}

void KeyValueStore::installShared(std::unique_ptr<KeyValueStore> store) {
    // An opening still under way is waited for (the future of an async call waits as it goes)
    // and its store dropped: the installed store is the one.
    sharedOpening() = {};
    // The previous store is destroyed here, so references obtained earlier from shared() must no
    // longer be used.
    sharedSlot() = std::move(store);
}

bool KeyValueStore::contains(const QString& key) const { return m_values.contains(key); }

// The type must match exactly, with no conversion: a key stored as the integer 1 gives nothing
// through getBool(), although contains() is true for it.
template <typename T>
std::optional<T> KeyValueStore::get(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    if (const T* value = std::get_if<T>(&*it)) return *value;
    return std::nullopt;
}

std::optional<QString> KeyValueStore::getString(const QString& key) const { return get<QString>(key); }
std::optional<qint64> KeyValueStore::getInt(const QString& key) const { return get<qint64>(key); }
std::optional<bool> KeyValueStore::getBool(const QString& key) const { return get<bool>(key); }
std::optional<QStringList> KeyValueStore::getStringList(const QString& key) const { return get<QStringList>(key); }

// Adds the key or replaces both its kind and its value, so a key may change type. The statement
// runs outside an explicit transaction and therefore commits by itself; on any failure the hash
// keeps the old value.
Result<void> KeyValueStore::write(const QString& key, const Value& value) {
    if (m_openError) return *m_openError;
    Statement upsert(m_db, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!upsert) return sqliteError(m_db, QStringLiteral("Cannot write ") + key);
    bindText(upsert.get(), 1, key);
    // The alternative held by the variant decides the kind. The last branch serves QStringList:
    // the list a, b is stored as the text ["a","b"] with kind 3, which readRow() turns back into a
    // list.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                sqlite3_bind_int(upsert.get(), 2, int(Kind::Text));
                bindText(upsert.get(), 3, v);
            } else if constexpr (std::is_same_v<T, qint64>) {
                sqlite3_bind_int(upsert.get(), 2, int(Kind::Integer));
                sqlite3_bind_int64(upsert.get(), 3, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                sqlite3_bind_int(upsert.get(), 2, int(Kind::Boolean));
                sqlite3_bind_int64(upsert.get(), 3, v ? 1 : 0);
            } else {
                sqlite3_bind_int(upsert.get(), 2, int(Kind::TextList));
                auto list = nlohmann::json::array();
                for (const auto& item : v) list.push_back(item.toStdString());
                bindText(upsert.get(), 3, QString::fromStdString(list.dump()));
            }
        },
        value);
    if (sqlite3_step(upsert.get()) != SQLITE_DONE) return sqliteError(m_db, QStringLiteral("Cannot write ") + key);
    m_values.insert(key, value);
    return {};
}

// Removing a key that is not there succeeds, since a DELETE that matches no row still ends with
// SQLITE_DONE.
Result<void> KeyValueStore::erase(const QString& key) {
    if (m_openError) return *m_openError;
    Statement del(m_db, "DELETE FROM prefs WHERE key = ?1");
    if (!del) return sqliteError(m_db, QStringLiteral("Cannot remove ") + key);
    bindText(del.get(), 1, key);
    if (sqlite3_step(del.get()) != SQLITE_DONE) return sqliteError(m_db, QStringLiteral("Cannot remove ") + key);
    m_values.remove(key);
    return {};
}

// QCoro tasks start at once and these never suspend, so the change is finished when the call
// returns, even if nobody awaits the task.
QCoro::Task<Result<void>> KeyValueStore::setString(QString key, QString value) { co_return write(key, Value(std::move(value))); }
QCoro::Task<Result<void>> KeyValueStore::setInt(QString key, qint64 value) { co_return write(key, Value(value)); }
QCoro::Task<Result<void>> KeyValueStore::setBool(QString key, bool value) { co_return write(key, Value(value)); }
QCoro::Task<Result<void>> KeyValueStore::setStringList(QString key, QStringList value) { co_return write(key, Value(std::move(value))); }
QCoro::Task<Result<void>> KeyValueStore::remove(QString key) { co_return erase(key); }

}  // namespace qm
