/*
 * Serves CoreBridge's VPN configurations through the broker client. system() builds one
 * BrokerVpnPreferences on the shared client at its first call, and loadAllManagers() turns the
 * callback of loadAll() into a task that ends with the managers and the error together.
 */
#include "macos/host/vpn_preferences.h"

#include "macos/host/main_thread.h"
#include "platform/netext/broker_client.h"

namespace qm {

void BrokerVpnPreferences::loadAll(LoadAllCompletion completion) {
    netext::TunnelProviderManager::loadAllFromPreferences(m_client, std::move(completion));
}

std::shared_ptr<netext::TunnelProviderManager> BrokerVpnPreferences::makeManager() {
    return std::make_shared<netext::TunnelProviderManager>(m_client);
}

VpnPreferences& VpnPreferences::system() {
    static BrokerVpnPreferences preferences(netext::BrokerClient::shared());
    return preferences;
}

QCoro::Task<LoadAllOutcome> loadAllManagers(VpnPreferences& preferences) {
    Shared<LoadAllOutcome> outcome;
    auto complete = completeOnMainThread(outcome);
    // `complete` is captured by value because the callback may outlive this call. `preferences` is
    // used only before the co_await, so it need not live until the task resumes.
    preferences.loadAll([complete](netext::TunnelProviderManagers managers, std::optional<netext::NetextError> error) {
        complete({std::move(managers), std::move(error)});
    });
    co_return co_await outcome;
}

}  // namespace qm
