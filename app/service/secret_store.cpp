/*
 * Picks the place for secrets and can put that choice off. openSecretStore asks the keychain first
 * and falls back to a file, while the deferred store is usable at once and passes each call on to
 * the real store when that is open. Its calls share one opening, so the opener runs once however
 * many calls are waiting.
 */
#include "app/service/secret_store.h"

#include "app/service/file_secret_store.h"
#include "app/service/key_value_store.h"
#include "app/service/keychain_secret_store.h"
#include "common/log.h"

#include <QFileInfo>

namespace qm {

QCoro::Task<std::unique_ptr<SecretStore>> openSecretStore() {
    auto keychain = std::make_unique<KeychainSecretStore>(QStringLiteral("com.tarbeck.quillmoor"));
    if (co_await keychain->isAvailable()) co_return keychain;
    const QString path = QFileInfo(KeyValueStore::defaultPath()).absolutePath() + QStringLiteral("/secrets.json");
    Logger(QStringLiteral("[ApiService] ")).warning(QStringLiteral("No Secret Service answers; keeping the sign-in in a private file"));
    co_return std::make_unique<FileSecretStore>(path);
}

namespace {

class DeferredSecretStore : public SecretStore {
public:
    DeferredSecretStore(Shared<void> opening, SecretStoreOpener opener)
        : m_store(Shared<std::shared_ptr<SecretStore>>::run(open(std::move(opening), std::move(opener)))) {}

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override {
        // The local shared_ptr keeps the opened store alive until this call has finished.
        const auto store = co_await m_store;
        auto call = store->read(std::move(key));
        co_return co_await std::move(call);
    }
    QCoro::Task<Result<void>> write(QString key, QString secret) override {
        const auto store = co_await m_store;
        auto call = store->write(std::move(key), std::move(secret));
        co_return co_await std::move(call);
    }
    QCoro::Task<Result<void>> remove(QString key) override {
        const auto store = co_await m_store;
        auto call = store->remove(std::move(key));
        co_return co_await std::move(call);
    }

private:
    // Static with parameters by value, because it starts while the constructor is still
    // initialising m_store: it must not touch the object, and the opener has to outlive the waits.
    static QCoro::Task<std::shared_ptr<SecretStore>> open(Shared<void> opening, SecretStoreOpener opener) {
        co_await opening;
        auto opened = opener();
        std::shared_ptr<SecretStore> store = co_await std::move(opened);
        co_return store;
    }

    Shared<std::shared_ptr<SecretStore>> m_store;
};

}  // namespace

std::unique_ptr<SecretStore> openSecretStoreAfter(Shared<void> opening, SecretStoreOpener open) {
    return std::make_unique<DeferredSecretStore>(std::move(opening), std::move(open));
}

}  // namespace qm
