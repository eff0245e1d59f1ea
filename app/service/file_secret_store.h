#pragma once

#include "app/service/secret_store.h"

namespace qm {

// Secrets in a file of mode 0600 (a JSON object of key to secret), for desktops without a
// Secret Service. Each write replaces the file atomically.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString path);

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString key) override;

private:
    Result<void> change(const QString& key, const std::optional<QString>& secret);

    QString m_path;
};

}  // namespace qm
