#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

namespace qm::foundation {

// A user-defaults suite kept in an SQLite file (WAL, mode 0600 in a 0700 folder). Every read
// goes to the file and every write is committed at once, so two processes that share a suite
// always see each other's latest values; nothing is cached in memory.
class UserDefaults {
public:
    // The suite named `name`: in the container of the app group of that name when the name is
    // one, as the platform does for group suites. nullptr when the name is not a safe
    // identifier or the file cannot be opened.
    static std::shared_ptr<UserDefaults> suite(const QString& name);
    // The program's own defaults, named by the main bundle's identifier, under the XDG config
    // folder (or $QM_DEFAULTS_DIR).
    static std::shared_ptr<UserDefaults> standard();
    // A suite at an explicit file path.
    static std::shared_ptr<UserDefaults> open(const QString& filePath);

    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QVariant value(const QString& key) const;                // invalid when missing
    std::optional<QString> string(const QString& key) const;  // only a stored text
    bool boolean(const QString& key) const;                   // false unless a stored true
    bool setValue(const QString& key, const QVariant& value); // an invalid value removes the key
    bool remove(const QString& key);
    // Writes are durable when they return; kept for callers that synchronise explicitly.
    bool synchronize() { return m_db != nullptr; }

    QString filePath() const { return m_path; }

private:
    explicit UserDefaults(QString path);
    bool execute(const char* sql);

    QString m_path;
    sqlite3* m_db = nullptr;
    mutable std::mutex m_mutex;
};

}  // namespace qm::foundation
