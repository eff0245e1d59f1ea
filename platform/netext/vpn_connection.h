#pragma once

#include "platform/netext/netext_error.h"
#include "platform/netext/vpn_status.h"

#include <QByteArray>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qm::netext {

class BrokerClient;

// The connection of one VPN configuration (a tunnel provider session). statusChanged() is
// emitted on the main thread after every change the broker reports. Completions run later on
// the main thread, never inside the call. The operations are virtual so tests can script a
// connection.
class VpnConnection : public QObject {
    Q_OBJECT
public:
    VpnConnection(BrokerClient& client, QObject* parent = nullptr);

    virtual VpnStatus status() const;
    // Asks the system to start the tunnel; the completion tells whether it accepted. The
    // tunnel's coming up is reported through statusChanged().
    virtual void startVPNTunnel(std::optional<QVariantMap> options, std::function<void(std::optional<NetextError>)> completion);
    virtual void stopVPNTunnel();
    // Fails at once (and never calls the handler) when the tunnel is not running; otherwise
    // the handler gets the provider's answer, or nullopt when there is none.
    virtual std::optional<NetextError> sendProviderMessage(const QByteArray& message,
                                                           std::function<void(std::optional<QByteArray>)> responseHandler);
    virtual void fetchLastDisconnectError(std::function<void(std::optional<NetextError>)> completion);

    // Set by the manager once the configuration is saved or loaded; empty before.
    void setConfigurationId(const QString& id);
    QString configurationId() const { return m_configId; }

Q_SIGNALS:
    void statusChanged();

private:
    BrokerClient& m_client;
    QString m_configId;
};

}  // namespace qm::netext
