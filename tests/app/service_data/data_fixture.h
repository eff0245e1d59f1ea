#pragma once

#include "app/service/api_service.h"
#include "tests/app/service/memory_secret_store.h"
#include "tests/app/service/service_fixture.h"
#include "tests/fakes/service/demo_backend.h"

namespace qm::test {

inline const QString kPrefix = QStringLiteral("tarbeck.quillmoor.v1.");

// The service client with a settled endpoint in front of the demo backend.
class DataFixture : public ServiceFixture {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_TRUE(service.serveHostNames({QStringLiteral("api.alpha.test")}));
        ASSERT_TRUE(drive(store->setInt(kPrefix + QStringLiteral("app_open_count"), 30)));
        ASSERT_TRUE(drive(store->setString(kPrefix + QStringLiteral("api_endpoint_encoded"), seedOf("alpha"))));
        backend = std::make_unique<DemoBackend>(service);
        api = std::make_unique<ApiService>(*transport);
        auto secretStore = std::make_unique<MemorySecretStore>();
        secrets = secretStore.get();
        drive(api->initializeService(*store, std::move(secretStore)));
        drive(transport->initialize());
        api->setDeviceInfo(Json{{"name", "Test box"}, {"serial", "serial-1"}, {"system", "linux 6.1"}});
    }

    // The app's one service outlives its calls: those still on their way (a closed window's
    // loads) end before it goes.
    void releaseClients() override { api.reset(); }

    // An account of the backend, signed in through the service.
    DemoBackend::Account& signedIn(const QString& email = QStringLiteral("ada@example.test")) {
        auto& account = backend->addAccount(email, {}, QStringLiteral("secret"));
        const Json answer = drive(api->login(email, QStringLiteral("secret")));
        EXPECT_EQ(answer["code"], 0) << answer.dump();
        return account;
    }

    std::size_t requestsTo(const char* method, const char* path) const {
        return service.requestsTo(Route{method, QString::fromLatin1(path)}).size();
    }

    std::unique_ptr<DemoBackend> backend;
    std::unique_ptr<ApiService> api;
    MemorySecretStore* secrets = nullptr;
};

}  // namespace qm::test
