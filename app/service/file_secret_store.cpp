/*
 * Keeps secrets as string values of one JSON object in a single file. There is no cached copy: a
 * read loads the whole file, and write and remove both go through change, which loads, edits and
 * replaces it. None of these coroutines awaits anything, so calls on one thread cannot interleave
 * between loading and saving.
 */
#include "app/service/file_secret_store.h"

#include "app/service/stored_values.h"
#include "common/json.h"
#include "platform/foundation/private_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace qm {
namespace {

Json readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    return readSecretFile(file.readAll());
}

}  // namespace

FileSecretStore::FileSecretStore(QString path) : m_path(std::move(path)) {}

QCoro::Task<Result<std::optional<QString>>> FileSecretStore::read(QString key) {
    const auto all = readAll(m_path);
    const auto it = all.find(key.toStdString());
    // A missing key or a value that is not text is a successful read of none, not an error.
    if (it == all.end() || !it->is_string()) co_return std::optional<QString>();
    co_return std::optional<QString>(QString::fromStdString(it->get<std::string>()));
}

QCoro::Task<Result<void>> FileSecretStore::write(QString key, QString secret) { co_return change(key, secret); }

QCoro::Task<Result<void>> FileSecretStore::remove(QString key) { co_return change(key, std::nullopt); }

Result<void> FileSecretStore::change(const QString& key, const std::optional<QString>& secret) {
    auto all = readAll(m_path);
    if (secret) {
        all[key.toStdString()] = secret->toStdString();
    } else {
        // Erasing an absent key does nothing, but the file is still rewritten.
        all.erase(key.toStdString());
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!foundation::makePrivateFolder(folder)) return Error::io(QStringLiteral("Cannot make a private folder at ") + folder);
    QSaveFile file(m_path);
    // The temporary file is private before the secret is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Error::io(QStringLiteral("Cannot write ") + m_path);
    const std::string text = all.dump();
    file.write(text.data(), qint64(text.size()));
    // QSaveFile replaces the old file only at commit, which also fails if the write before it
    // failed, so the earlier secrets survive an error.
    if (!file.commit()) return Error::io(QStringLiteral("Cannot write ") + m_path);
    return {};
}

}  // namespace qm
