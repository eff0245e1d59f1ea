/*
 * Controls the tunnel of one configuration through broker requests that carry its id, and takes
 * its status from the broker client. While the id is empty no request goes out and each operation
 * settles the matter locally. Request callbacks capture only the caller's function, not the
 * connection, so they can still run after it is gone.
 */
#include "platform/netext/vpn_connection.h"

#include "platform/netext/broker_client.h"
#include "platform/netext/protocol.h"
#include "platform/foundation/variant_json.h"

#include <QPointer>

namespace qm::netext {

namespace t = protocol::type;
using Json = nlohmann::ordered_json;

VpnConnection::VpnConnection(BrokerClient& client, QObject* parent) : QObject(parent), m_client(client) {
    // The signal covers every configuration of the client, so others are filtered out by id. The
    // integer is ignored because status() asks the client afresh.
    connect(&m_client, &BrokerClient::statusChanged, this, [this](const QString& configId, int) {
        if (configId == m_configId) Q_EMIT statusChanged();
    });
}

VpnStatus VpnConnection::status() const {
    if (m_configId.isEmpty()) return VpnStatus::Invalid;
    // The cast relies on the client using the enum's integers: 3 becomes Connected.
    return VpnStatus(m_client.status(m_configId));
}

void VpnConnection::setConfigurationId(const QString& id) { m_configId = id; }

void VpnConnection::startVPNTunnel(std::optional<QVariantMap> options, std::function<void(std::optional<NetextError>)> completion) {
    if (m_configId.isEmpty()) {
        // Queued so that the completion runs after this call has returned, as it does on the
        // request path.
        QMetaObject::invokeMethod(this, [completion] {
            completion(vpnError(VpnErrorCode::ConfigurationInvalid, QStringLiteral("The configuration has not been saved")));
        }, Qt::QueuedConnection);
        return;
    }
    m_client.request(t::kStart,
                     {{"configId", m_configId.toStdString()}, {"options", options ? foundation::toJson(*options) : Json(nullptr)}},
                     [completion](const Json&, const std::optional<NetextError>& error) { completion(error); });
}

void VpnConnection::stopVPNTunnel() {
    if (m_configId.isEmpty()) return;
    // The answer is dropped; callers learn of the stop through statusChanged().
    m_client.request(t::kStop, {{"configId", m_configId.toStdString()}}, [](const Json&, const std::optional<NetextError>&) {});
}

std::optional<NetextError> VpnConnection::sendProviderMessage(const QByteArray& message,
                                                              std::function<void(std::optional<QByteArray>)> responseHandler) {
    const VpnStatus current = status();
    // Connecting, Reasserting and Disconnecting pass as well as Connected.
    if (current == VpnStatus::Invalid || current == VpnStatus::Disconnected)
        return vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("The VPN session is not running"));
    // JSON text cannot hold arbitrary bytes, so they travel as Base64: the bytes 01 02 are sent as
    // "AQI=".
    m_client.request(t::kProviderMessage, {{"configId", m_configId.toStdString()}, {"data", message.toBase64().toStdString()}},
                     [responseHandler](const Json& result, const std::optional<NetextError>& error) {
                         const auto data = result.find("data");
                         // An empty string is still an answer and gives an empty array; only a
                         // failed request or absent or non-text data gives nullopt.
                         if (error || data == result.end() || !data->is_string()) {
                             responseHandler(std::nullopt);
                             return;
                         }
                         responseHandler(QByteArray::fromBase64(QByteArray::fromStdString(data->get<std::string>())));
                     });
    return std::nullopt;
}

void VpnConnection::fetchLastDisconnectError(std::function<void(std::optional<NetextError>)> completion) {
    if (m_configId.isEmpty()) {
        QMetaObject::invokeMethod(this, [completion] { completion(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    m_client.request(t::kLastDisconnectError, {{"configId", m_configId.toStdString()}},
                     [completion](const Json& result, const std::optional<NetextError>& error) {
                         // A failed request is reported as nullopt, just like a connection with no
                         // error on record.
                         completion(error ? std::nullopt : errorFromJson(result.value("error", Json(nullptr))));
                     });
}

}  // namespace qm::netext
