#pragma once

#include "app/service/secret_store.h"

namespace qm {

// Secrets in the desktop's Secret Service, under one service name.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    // Whether a Secret Service answers at all (a missing entry counts as an answer).
    QCoro::Task<bool> isAvailable();

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString secret) override;
    QCoro::Task<Result<void>> remove(QString key) override;

private:
    QString m_service;
};

}  // namespace qm
