#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm {

inline constexpr qint64 kDayMs = 86'400'000;

// The outcome of checking the endpoint fixed at build time.
struct ConfiguredEndpoint {
    enum class State { NotConfigured, Valid, Invalid } state = State::NotConfigured;
    QString endpoint;
    QString rejection;  // the log line of an invalid one
};
ConfiguredEndpoint validateEndpoint(const QString& configured);

// Whether an answer to GET "/ed25519.pub" has the service's shape.
bool isAuthenticEndpointAnswer(int status, const nlohmann::ordered_json& body);

// An IP address as the discovery log may show it.
QString maskAddress(const QString& address);

// The CDN trace page's summary: location (data centre), "OK", or "IP: " and the masked address.
QString summariseTrace(const QString& body);

// The connection kinds the platform reports, as the step-1 type name; none means no network.
enum class ConnectionKind { bluetooth, wifi, ethernet, mobile, vpn, satellite, other, none };
std::optional<QString> networkTypeName(const QList<ConnectionKind>& kinds);

// Where the seed file lives on the code host.
struct SeedFileCoordinates {
    QString org, repo, branch, file;
    friend bool operator==(const SeedFileCoordinates&, const SeedFileCoordinates&) = default;
};
std::optional<SeedFileCoordinates> parseRawContentAddress(const QString& address, const QString& rawContentHost);

// The no-bootstrap memory: base address to the end of its memory, in ms since the epoch.
using NoBootstrapMemory = QHash<QString, qint64>;
NoBootstrapMemory readNoBootstrapMemory(const std::optional<QString>& stored);
QString writeNoBootstrapMemory(const NoBootstrapMemory& memory);
bool isInForce(qint64 end, qint64 now);

// Whether the background seed-pool refresh is due, given the last refresh time (0 = never).
bool isSeedPoolRefreshDue(qint64 lastRefreshMs, qint64 nowMs);

}  // namespace qm
