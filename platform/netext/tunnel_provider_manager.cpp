/*
 * Keeps one VPN configuration in step with the broker. Setters change only local fields; a save
 * sends them all, and the configuration in the answer then replaces them. Loading and saving a
 * known configuration both go through applyAnswer, which parses the whole answer before apply
 * changes a member, so malformed data leaves the manager as it was. apply also hands the id to the
 * connection, which cannot address the broker without one.
 */
#include "platform/netext/tunnel_provider_manager.h"

#include "common/json.h"
#include "common/log.h"
#include "platform/netext/broker_client.h"
#include "platform/netext/protocol.h"

#include <QPointer>

namespace qm::netext {

namespace {

namespace t = protocol::type;
using Json = nlohmann::ordered_json;

const Logger kLog(QStringLiteral("[netext] "));

// Gives a parse failure the same error type as a failed request, so callers have one kind of error
// to handle.
NetextError malformed(const Error& error) {
    return vpnError(VpnErrorCode::ConfigurationReadWriteFailed, QStringLiteral("The VPN service answered malformed data: ") + error.message);
}

}  // namespace

TunnelProviderManager::TunnelProviderManager(BrokerClient& client) : TunnelProviderManager(client, new VpnConnection(client)) {}

// The connection arrives without a parent; adopting it here ties its lifetime to the manager's.
TunnelProviderManager::TunnelProviderManager(BrokerClient& client, VpnConnection* connection)
    : m_client(client), m_connection(connection) {
    m_connection->setParent(this);
}

TunnelProviderManager::TunnelProviderManager() : TunnelProviderManager(BrokerClient::shared()) {}

void TunnelProviderManager::loadAllFromPreferences(std::function<void(TunnelProviderManagers, std::optional<NetextError>)> completion) {
    loadAllFromPreferences(BrokerClient::shared(), std::move(completion));
}

void TunnelProviderManager::loadAllFromPreferences(BrokerClient& client,
                                                   std::function<void(TunnelProviderManagers, std::optional<NetextError>)> completion) {
    QPointer<BrokerClient> guard(&client);
    client.request(t::kLoadAll, Json::object(), [guard, completion](const Json& result, const std::optional<NetextError>& error) {
        // Each manager keeps a reference to the client, so none can be made once it is gone. The
        // caller then gets an empty list, with an error only if the request itself failed.
        if (error || !guard) {
            completion({}, error);
            return;
        }
        const auto list = readOptionalArray(result, "configurations");
        if (!list) {
            completion({}, malformed(list.error()));
            return;
        }
        TunnelProviderManagers managers;
        // An absent list counts as no configurations, while one that cannot be read has already
        // ended in an error above.
        for (const auto& item : list->value_or(Json::array())) {
            const auto configuration = messages::readConfiguration(item);
            // One bad entry must not hide the others: of three entries with the second malformed,
            // two managers are returned and no error.
            if (!configuration) {
                kLog.warning(QStringLiteral("skipped a malformed configuration: ") + configuration.error().message);
                continue;
            }
            auto manager = std::make_shared<TunnelProviderManager>(*guard);
            manager->apply(*configuration);
            managers.append(manager);
        }
        completion(managers, std::nullopt);
    });
}

void TunnelProviderManager::apply(const messages::Configuration& configuration) {
    m_id = configuration.id;
    m_enabled = configuration.enabled;
    m_description = configuration.localizedDescription;
    m_protocol = configuration.protocol;
    m_connection->setConfigurationId(m_id);
}

std::optional<NetextError> TunnelProviderManager::applyAnswer(const Json& result) {
    const auto object = readObject(result, "configuration");
    if (!object) return malformed(object.error());
    const auto configuration = messages::readConfiguration(*object);
    if (!configuration) return malformed(configuration.error());
    apply(*configuration);
    return std::nullopt;
}

Json TunnelProviderManager::toJson() const {
    Json configuration{{"enabled", m_enabled}, {"localizedDescription", m_description.toStdString()}};
    // A manager without an id sends none; the id in the broker's answer is then adopted through
    // applyAnswer.
    if (!m_id.isEmpty()) configuration["id"] = m_id.toStdString();
    if (m_protocol) configuration["protocol"] = netext::toJson(*m_protocol);
    return configuration;
}

void TunnelProviderManager::loadFromPreferences(std::function<void(std::optional<NetextError>)> completion) {
    if (m_id.isEmpty()) {
        m_client.request(t::kLoadAll, Json::object(), [completion](const Json&, const std::optional<NetextError>& error) {
            // An unsaved configuration has nothing to refresh from; only the broker's reachability counts.
            completion(error);
        });
        return;
    }
    QPointer<TunnelProviderManager> guard(this);
    m_client.request(t::kLoad, {{"configId", m_id.toStdString()}}, [guard, completion](const Json& result, const std::optional<NetextError>& error) {
        // When the manager is gone, the request's own outcome is passed on and nothing is applied.
        completion(!error && guard ? guard->applyAnswer(result) : error);
    });
}

void TunnelProviderManager::saveToPreferences(std::function<void(std::optional<NetextError>)> completion) {
    QPointer<TunnelProviderManager> guard(this);
    // The answer overwrites every local field, so a setter called while the save is under way
    // loses its effect; make edits before the call or after its completion.
    m_client.request(t::kSave, {{"configuration", toJson()}}, [guard, completion](const Json& result, const std::optional<NetextError>& error) {
        completion(!error && guard ? guard->applyAnswer(result) : error);
    });
}

void TunnelProviderManager::removeFromPreferences(std::function<void(std::optional<NetextError>)> completion) {
    // Touches no member, so it needs no guard. The manager and its connection keep their id after
    // the removal.
    m_client.request(t::kRemove, {{"configId", m_id.toStdString()}}, [completion](const Json&, const std::optional<NetextError>& error) {
        completion(error);
    });
}

}  // namespace qm::netext
