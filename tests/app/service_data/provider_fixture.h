/*
 * Builds an ApiProvider over the data fixture's API, transport and store, joined to a real
 * SettingsStore and to a fake tunnel that counts its toggles. SetUp waits until the settings store
 * is ready before it makes the provider and attaches the two.
 */
#pragma once

#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/service/tunnel_control.h"
#include "tests/app/service_data/data_fixture.h"

namespace qm::test {

class FakeTunnel final : public TunnelControl {
public:
    TunnelStatus status() const override { return state; }
    QCoro::Task<> toggleService() override {
        ++toggles;
        co_return;
    }
    TunnelStatus state = TunnelStatus::stopped;
    int toggles = 0;
};

class ProviderTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        settingsStore = std::make_unique<SettingsStore>(*store, *transport, secrets);
        // The future is a parameter, not a capture: the coroutine frame keeps its own copy, while
        // captures would die with the temporary lambda.
        drive([](Shared<void> ready) -> QCoro::Task<> { co_await ready; }(settingsStore->ready()));
        provider = std::make_unique<ApiProvider>(*api, *transport);
        provider->attachSettings(settingsStore.get());
        provider->setTlx(&tunnel);
    }
    void TearDown() override {
        // The provider was given a raw pointer to the settings store, so it goes first.
        provider.reset();
        settingsStore.reset();
        DataFixture::TearDown();
    }

    bool login(const QString& account, const QString& password = QStringLiteral("secret")) {
        return drive(provider->login(account, password, QStringLiteral("fallback"), QStringLiteral("connecting"), texts));
    }

    DiagnosisTexts texts{{QStringLiteral("no network"), QStringLiteral("cdn blocked"), QStringLiteral("shortener blocked"),
                          QStringLiteral("code host blocked"), QStringLiteral("unreachable"), QStringLiteral("unknown")}};
    FakeTunnel tunnel;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<ApiProvider> provider;
};

}  // namespace qm::test
