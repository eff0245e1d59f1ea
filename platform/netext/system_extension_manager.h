#pragma once

#include <QObject>

#include <memory>

namespace qm::netext {

class BrokerClient;
class SystemExtensionRequest;

// Submits activation requests to the broker and turns its answers into delegate calls.
// Virtual so tests can play the system.
class SystemExtensionManager {
public:
    static SystemExtensionManager& shared();
    explicit SystemExtensionManager(BrokerClient& client) : m_client(client) {}
    virtual ~SystemExtensionManager() = default;

    virtual void submitRequest(const std::shared_ptr<SystemExtensionRequest>& request);

private:
    BrokerClient& m_client;
};

}  // namespace qm::netext
