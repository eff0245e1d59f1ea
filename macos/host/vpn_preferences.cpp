#include "macos/host/vpn_preferences.h"

#include "macos/host/main_thread.h"
#include "platform/netext/broker_client.h"

namespace qm {

namespace {

class BrokerPreferences final : public VpnPreferences {
public:
    void loadAll(LoadAllCompletion completion) override { netext::TunnelProviderManager::loadAllFromPreferences(std::move(completion)); }
    std::shared_ptr<netext::TunnelProviderManager> makeManager() override { return std::make_shared<netext::TunnelProviderManager>(); }
};

}  // namespace

VpnPreferences& VpnPreferences::system() {
    static BrokerPreferences preferences;
    return preferences;
}

QCoro::Task<LoadAllOutcome> loadAllManagers(VpnPreferences& preferences) {
    Shared<LoadAllOutcome> outcome;
    auto complete = completeOnMainThread(outcome);
    preferences.loadAll([complete](netext::TunnelProviderManagers managers, std::optional<netext::NetextError> error) {
        complete({std::move(managers), std::move(error)});
    });
    co_return co_await outcome;
}

}  // namespace qm
