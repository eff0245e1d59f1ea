#pragma once

#include "app/service/api_service.h"
#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/pooled_http_client.h"
#include "bench/service/bench_support.h"

#include <QCoroTask>

#include <memory>

namespace qm::bench {

// A token store that already holds a sign-in.
class StoredToken final : public SecretStore {
public:
    explicit StoredToken(QString token) : m_token(std::move(token)) {}
    QCoro::Task<Result<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(m_token); }
    QCoro::Task<Result<void>> write(QString, QString) override { co_return Result<void>(); }
    QCoro::Task<Result<void>> remove(QString) override { co_return Result<void>(); }

private:
    QString m_token;
};

// The service stack over preferences as a returning, signed-in user left them: opened often,
// a healthy cached endpoint for "api.alpha.test", and the stored user.
struct ReturningUser {
    ReturningUser(const QString& folder, const QString& currentUser)
        : store(storedPreferences(folder, currentUser)), network(*store, seededSettings()), transport(network), service(transport) {
        PooledHttpClient::dropPooledClient();  // every run pays its own TLS handshake
    }

    // Filled before the stack is made over them, as a real start finds them.
    static std::unique_ptr<KeyValueStore> storedPreferences(const QString& folder, const QString& currentUser) {
        auto store = std::move(*KeyValueStore::open(folder + QStringLiteral("/p.sqlite")));
        const QString prefix = QStringLiteral("tarbeck.quillmoor.v1.");
        (void)QCoro::waitFor(store->setInt(prefix + QStringLiteral("app_open_count"), 30));
        (void)QCoro::waitFor(store->setString(prefix + QStringLiteral("api_endpoint_encoded"), seedOf("alpha")));
        (void)QCoro::waitFor(store->setString(prefix + QStringLiteral("current_user"), currentUser));
        return store;
    }

    static DiscoverySettings seededSettings() {
        DiscoverySettings settings;
        settings.seedHost = {QStringLiteral("api"), QStringLiteral("test")};
        return settings;
    }

    std::unique_ptr<KeyValueStore> store;
    NetworkManager network;
    ApiTransport transport;
    ApiService service;
};

}  // namespace qm::bench
