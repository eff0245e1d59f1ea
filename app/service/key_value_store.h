#pragma once

#include "common/result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

struct sqlite3;

namespace qm {

// The app's durable key-value preferences: texts, 64-bit integers, booleans and lists of
// texts in one SQLite file. Reads answer from memory; a write answers once the value is
// committed, so a write that succeeded survives a crash of the process.
class KeyValueStore {
public:
    using Value = std::variant<QString, qint64, bool, QStringList>;

    // Opens (creating when missing) the file at `path`; its folder is made mode 0700 and
    // the file mode 0600.
    static Result<std::unique_ptr<KeyValueStore>> open(const QString& path);
    // The one store of the run, opened on first use in the user's data folder. When it
    // cannot be opened, reads find nothing and every write fails with the opening error.
    static KeyValueStore& shared();
    // Starts opening the store of the run on a worker, so that the file, made on a first
    // start, is ready by the time the app first reads it; shared() waits for it.
    static void openSharedAhead();
    // Replaces the store of the run (tests); nullptr opens the default one again on next use.
    static void installShared(std::unique_ptr<KeyValueStore> store);
    static QString defaultPath();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool contains(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    QCoro::Task<Result<void>> setString(QString key, QString value);
    QCoro::Task<Result<void>> setInt(QString key, qint64 value);
    QCoro::Task<Result<void>> setBool(QString key, bool value);
    QCoro::Task<Result<void>> setStringList(QString key, QStringList value);
    QCoro::Task<Result<void>> remove(QString key);

private:
    explicit KeyValueStore(sqlite3* db, QHash<QString, Value> values);
    explicit KeyValueStore(Error openError);

    Result<void> write(const QString& key, const Value& value);
    Result<void> erase(const QString& key);
    template <typename T>
    std::optional<T> get(const QString& key) const;

    sqlite3* m_db = nullptr;
    QHash<QString, Value> m_values;
    std::optional<Error> m_openError;
};

}  // namespace qm
