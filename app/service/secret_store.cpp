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

}  // namespace qm
