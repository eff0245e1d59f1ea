/*
 * Keeps secrets in a hash behind the SecretStore interface, so tests can run without a system
 * keychain and inspect what was stored.
 */
#pragma once

#include "app/service/secret_store.h"

#include <QHash>

namespace qm::test {

// Secrets in memory, for tests.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString key) override {
        // A missing key is a successful read with no value, not an error.
        co_return m_secrets.contains(key) ? std::optional<QString>(m_secrets.value(key)) : std::nullopt;
    }
    QCoro::Task<Result<void>> write(QString key, QString secret) override {
        m_secrets.insert(key, secret);
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> remove(QString key) override {
        m_secrets.remove(key);
        co_return Result<void>();
    }

    // Lets a test inspect the contents without a coroutine.
    const QHash<QString, QString>& secrets() const { return m_secrets; }

private:
    QHash<QString, QString> m_secrets;
};

}  // namespace qm::test
