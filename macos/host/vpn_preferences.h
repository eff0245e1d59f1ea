#pragma once

#include "platform/netext/tunnel_provider_manager.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// The system's VPN configurations of this app, as CoreBridge reaches them: load them all, and
// make a new, unsaved one. The broker serves them; tests script their own.
class VpnPreferences {
public:
    using LoadAllCompletion = std::function<void(netext::TunnelProviderManagers, std::optional<netext::NetextError>)>;

    virtual ~VpnPreferences() = default;
    virtual void loadAll(LoadAllCompletion completion) = 0;
    virtual std::shared_ptr<netext::TunnelProviderManager> makeManager() = 0;

    // The broker's, for the running host.
    static VpnPreferences& system();
};

// The configurations the broker keeps for `client`'s app.
class BrokerVpnPreferences final : public VpnPreferences {
public:
    explicit BrokerVpnPreferences(netext::BrokerClient& client) : m_client(client) {}
    void loadAll(LoadAllCompletion completion) override;
    std::shared_ptr<netext::TunnelProviderManager> makeManager() override;

private:
    netext::BrokerClient& m_client;
};

struct LoadAllOutcome {
    netext::TunnelProviderManagers managers;
    std::optional<netext::NetextError> error;
};

// loadAll as a task that resumes on the main thread, wherever the completion is called from.
QCoro::Task<LoadAllOutcome> loadAllManagers(VpnPreferences& preferences);

}  // namespace qm
