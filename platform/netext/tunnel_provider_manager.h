#pragma once

#include "platform/netext/messages.h"
#include "platform/netext/netext_error.h"
#include "platform/netext/tunnel_provider_protocol.h"
#include "platform/netext/vpn_connection.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace qm::netext {

class BrokerClient;
class TunnelProviderManager;
using TunnelProviderManagers = QList<std::shared_ptr<TunnelProviderManager>>;

// One VPN configuration of this app, as the broker keeps it. A new manager is unsaved until
// saveToPreferences succeeds. Completions run later on the main thread, never inside the call,
// and also when the manager is gone by then (they then change nothing). The preference
// operations are virtual so tests can script a manager.
class TunnelProviderManager : public QObject {
    Q_OBJECT
public:
    explicit TunnelProviderManager(BrokerClient& client);
    TunnelProviderManager();  // on the process's shared client

    // This app's configurations only, in the order they were first saved.
    static void loadAllFromPreferences(std::function<void(TunnelProviderManagers, std::optional<NetextError>)> completion);
    static void loadAllFromPreferences(BrokerClient& client, std::function<void(TunnelProviderManagers, std::optional<NetextError>)> completion);

    virtual void loadFromPreferences(std::function<void(std::optional<NetextError>)> completion);
    virtual void saveToPreferences(std::function<void(std::optional<NetextError>)> completion);
    virtual void removeFromPreferences(std::function<void(std::optional<NetextError>)> completion);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QString localizedDescription() const { return m_description; }
    void setLocalizedDescription(const QString& description) { m_description = description; }
    const std::optional<TunnelProviderProtocol>& protocolConfiguration() const { return m_protocol; }
    void setProtocolConfiguration(std::optional<TunnelProviderProtocol> protocol) { m_protocol = std::move(protocol); }

    VpnConnection* connection() const { return m_connection; }
    QString identifier() const { return m_id; }

protected:
    // A manager whose connection is `connection` (taken over as a child).
    TunnelProviderManager(BrokerClient& client, VpnConnection* connection);

private:
    void apply(const messages::Configuration& configuration);
    // Applies the "configuration" of a broker's answer; an error when it is malformed.
    std::optional<NetextError> applyAnswer(const nlohmann::ordered_json& result);
    nlohmann::ordered_json toJson() const;

    BrokerClient& m_client;
    QString m_id;
    bool m_enabled = false;
    QString m_description;
    std::optional<TunnelProviderProtocol> m_protocol;
    VpnConnection* m_connection;
};

}  // namespace qm::netext
