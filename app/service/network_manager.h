#pragma once

#include "app/service/discovery_failure.h"
#include "app/service/discovery_log.h"
#include "app/service/discovery_rules.h"
#include "app/service/pooled_http_client.h"
#include "app/service/seeds.h"
#include "common/async.h"
#include "common/clock.h"
#include "common/liveness.h"
#include "common/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace qm {

class KeyValueStore;

// Where the signposts and the endpoints live; settings of the build.
struct DiscoverySettings {
    struct Mirror {
        QString base;
        QString name;
    };

    QString fixedEndpoint;        // the build-time endpoint, empty unless configured
    QString initialEndpoint;      // tried during the first nineteen app opens
    SeedHost seedHost;
    QStringList builtInSeeds;     // in priority order
    QString traceBase;            // the CDN whose "/cdn-cgi/trace" page step 3 asks
    QString shortLink;
    QString shortenerName;
    QString rawContentBase;       // "https://" and the code host's raw-content host
    QString seedOrg;              // organisation of the compiled-in coordinates
    QString cdnBase;              // the public CDN copy
    QList<Mirror> mirrors;
    QString wellKnownHost;        // resolved when the connectivity query fails

    static DiscoverySettings fromBuild();
};

// The active connection kinds, or none when the platform cannot say.
using ConnectivityQuery = std::function<QCoro::Task<std::optional<QList<ConnectionKind>>>()>;

// Finds the HTTPS base address of the service's API, proves that an address answers as the
// service does, remembers it, and records why none could be found.
class NetworkManager {
public:
    using Probe = std::function<QCoro::Task<Result<bool>>(QString)>;

    static NetworkManager& instance();
    NetworkManager(KeyValueStore& preferences, DiscoverySettings settings);

    QCoro::Task<> initialize();
    QCoro::Task<> runDiscovery(Probe probe = {});

    const std::optional<QString>& endpoint() const { return m_endpoint; }
    bool discovering() const { return m_discovering; }
    bool offline() const { return m_offline; }
    const std::optional<DiscoveryFailure>& lastFailure() const { return m_lastFailure; }
    int runCount() const { return m_runCount; }
    const QStringList& log() const { return m_log.lines(); }

    QCoro::Task<bool> verifyEndpoint(QString base);
    void reportFailure(DiscoveryFailureReason reason, std::optional<QString> detail);
    void clearFailure() { m_lastFailure.reset(); }
    void appendLog(const QString& message) { m_log.append(message); }
    void addStatusListener(std::function<void(NetworkStatus)> listener) { m_statusListeners.push_back(std::move(listener)); }
    void setConnectivityQuery(ConnectivityQuery query) { m_connectivity = std::move(query); }

    // The memory of bases without the bootstrap route.
    bool isBootstrapUnsupported(const QString& base);
    void forgetNoBootstrap(const QString& base);
    QCoro::Task<Result<void>> rememberNoBootstrap(QString base);

    // Signposts (steps 1 to 5) and the seed pool.
    QCoro::Task<std::optional<QString>> networkTypeName();
    QCoro::Task<std::optional<QString>> fetchCloudflareTrace();
    QCoro::Task<std::optional<QString>> readShortLinkRedirect();
    QCoro::Task<std::optional<QString>> fetchSeedContent();
    QCoro::Task<bool> storeSeedPool(QString content, bool firstParty, bool stamp);
    void scheduleSeedPoolRefresh();
    QCoro::Task<> refreshSeedPool();
    const std::optional<QString>& content() const { return m_content; }
    const std::optional<QString>& redirectUrl() const { return m_redirectUrl; }
    std::optional<SeedFileCoordinates> coordinates() const { return m_coordinates; }

private:
    struct ContentSource {
        QString url;
        QString name;
    };

    QCoro::Task<> runPipeline(Probe probe);
    QCoro::Task<bool> cachedFirst(Probe probe);
    QCoro::Task<> discoverFromSeeds();
    QCoro::Task<> fallBack(const QString& error);
    QCoro::Task<std::optional<DiscoverySeed>> verifyCandidates(QList<DiscoverySeed> candidates);
    QCoro::Task<std::optional<QString>> fetchSeedSource(LifeWatch life, ContentSource source);
    QCoro::Task<> preVerifyFallbacks();
    void startPreVerification();
    QCoro::Task<Result<void>> saveEndpoint(DiscoverySeed seed);
    QList<DiscoverySeed> decodeSeeds(const QStringList& lines);
    QList<ContentSource> contentSources() const;
    QString rawContentAddress() const;
    void announce(NetworkStatus status);
    void settle(const QString& endpoint);
    void loadStoredEndpoint();
    QCoro::Task<HttpExchange> get(QString url, Redirects redirects);

    KeyValueStore& m_preferences;
    DiscoverySettings m_settings;
    ConnectivityQuery m_connectivity;
    bool m_initialized = false;
    std::optional<QString> m_endpoint;
    bool m_discovering = false;
    bool m_openCounted = false;
    int m_runCount = 0;
    bool m_offline = false;
    std::optional<DiscoveryFailure> m_lastFailure;
    DiscoveryLog m_log;
    std::vector<std::function<void(NetworkStatus)>> m_statusListeners;
    QHash<QString, bool> m_preVerified;
    std::optional<Shared<void>> m_preVerification;

    std::optional<SeedFileCoordinates> m_coordinates;
    std::optional<QString> m_redirectUrl;
    std::optional<QString> m_content;
    bool m_contentFirstParty = false;
    Timer m_refreshTimer;
    LifeToken m_life;
};

}  // namespace qm
