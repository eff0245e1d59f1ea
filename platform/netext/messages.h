#pragma once

#include "common/result.h"
#include "platform/netext/netext_error.h"
#include "platform/netext/tunnel_network_settings.h"
#include "platform/netext/tunnel_provider_protocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The broker protocol's messages as typed values. Each side decodes what it receives here,
// through the common JSON readers, before acting on it: a message of the right shape with a
// value of the wrong kind is an error value, never a thrown type error.
namespace qm::netext::messages {

using Json = nlohmann::ordered_json;

// Statuses of a VPN connection, 0 (invalid) to 5 (disconnecting).
inline constexpr int kLowestStatus = 0;
inline constexpr int kHighestStatus = 5;

// The "id" every request carries.
Result<qint64> readRequestId(const Json& message);

// --- App and control tool to broker ---

struct Hello { QString bundleId; };
struct ConfigurationRef { QString configId; };  // load, remove, stop, lastDisconnectError
struct Save { Json configuration; };             // checked with readConfiguration
struct Start {
    QString configId;
    Json options;  // an object, or null
};
struct ProviderMessage {
    QString configId;
    QByteArray data;
};
struct Activate { QString identifier, shortVersion, bundleVersion; };
struct ReplacementAction {
    qint64 requestId = 0;
    bool replace = false;
};
struct ExtensionRef { QString identifier; };  // ctl.approve, ctl.defer, ctl.reset
struct FailActivation {
    QString identifier;
    int code = 0;
    QString description;
};
struct AutoApprove { bool enabled = false; };
struct NoArguments {};  // loadAll, ctl.describe, ctl.sleep, ctl.wake

Result<void> read(const Json& message, Hello& out);
Result<void> read(const Json& message, ConfigurationRef& out);
Result<void> read(const Json& message, Save& out);
Result<void> read(const Json& message, Start& out);
Result<void> read(const Json& message, ProviderMessage& out);
Result<void> read(const Json& message, Activate& out);
Result<void> read(const Json& message, ReplacementAction& out);
Result<void> read(const Json& message, ExtensionRef& out);
Result<void> read(const Json& message, FailActivation& out);
Result<void> read(const Json& message, AutoApprove& out);
Result<void> read(const Json& message, NoArguments& out);

// A VPN configuration as apps read it. The broker stores only what this reads, so a stored
// configuration never fails an app that loads it.
struct Configuration {
    QString id;  // empty for one not yet saved
    bool enabled = false;
    QString localizedDescription;
    std::optional<TunnelProviderProtocol> protocol;
};
Result<Configuration> readConfiguration(const Json& configuration);

// --- Broker to app ---

struct Reply {
    qint64 id = 0;
    Json result = Json::object();
    std::optional<NetextError> error;
};
Result<Reply> readReply(const Json& message);

struct StatusEvent {
    QString configId;
    int status = 1;
};
Result<StatusEvent> readStatusEvent(const Json& message);
// The "statuses" of the answer to "hello".
Result<QList<StatusEvent>> readStatuses(const Json& result);

struct ExtensionVersion { QString shortVersion, bundleVersion; };
struct ActivationEvent {
    qint64 requestId = 0;
    QString event;
    ExtensionVersion existing, replacement;  // "replace"
    int result = 0;                          // "finished"
    std::optional<NetextError> error;        // "failed"
};
Result<ActivationEvent> readActivationEvent(const Json& message);

// --- Broker to provider ---

struct StartTunnel {
    Json options;  // an object, or null
    std::optional<TunnelProviderProtocol> protocol;
};
struct StopTunnel { int reason = 0; };
struct AppMessage { QByteArray data; };
Result<void> read(const Json& message, StartTunnel& out);
Result<void> read(const Json& message, StopTunnel& out);
Result<void> read(const Json& message, AppMessage& out);

// --- Provider to broker ---

struct SetTunnelNetworkSettings { TunnelNetworkSettings settings; };
Result<void> read(const Json& message, SetTunnelNetworkSettings& out);

// Base64 text under `key`, or none when it is null.
Result<std::optional<QByteArray>> readOptionalBytes(const Json& object, std::string_view key);

}  // namespace qm::netext::messages
