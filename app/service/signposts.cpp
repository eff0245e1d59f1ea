// The signposts of the endpoint discovery (connection type, CDN trace, short link, seed file)
// and the seed pool kept from first-party seed files.
#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/preference_keys.h"
#include "common/build_settings.h"
#include "common/ordered_race.h"

#include <QHostInfo>
#include <QNetworkInformation>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr Millis kGrace = 2s;
// The time between scheduleSeedPoolRefresh() and the refresh itself; while it runs, further calls
// to schedule do nothing.
constexpr Millis kRefreshDelay = 10s;
const QString kPoolKey = prefs::key("seed_pool_cache");
// UTC milliseconds of the last attempt, not of the last success: it is written before the fetch in
// refreshSeedPool() and before the body is checked in storeSeedPool().
const QString kPoolRefreshedKey = prefs::key("seed_pool_refreshed_at");

// The platform's view of the active connection, when a backend can tell.
QCoro::Task<std::optional<QList<ConnectionKind>>> platformConnectivity() {
    // A backend is loaded only when there is no instance yet. If none can be loaded the answer is
    // none, which sends networkTypeName() on to its host lookup.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        co_return std::nullopt;
    }
    const auto* info = QNetworkInformation::instance();
    // Unknown is kept apart from Disconnected: it gives no answer, so the host lookup decides,
    // while Disconnected is a definite answer and ends the question there.
    if (info->reachability() == QNetworkInformation::Reachability::Unknown) co_return std::nullopt;
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected) co_return QList<ConnectionKind>{ConnectionKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet: co_return QList<ConnectionKind>{ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::WiFi: co_return QList<ConnectionKind>{ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Cellular: co_return QList<ConnectionKind>{ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth: co_return QList<ConnectionKind>{ConnectionKind::bluetooth};
    // The reachability is known here and only the medium is not, so this becomes "other" below and
    // no host lookup follows.
    case QNetworkInformation::TransportMedium::Unknown: break;
    }
    co_return QList<ConnectionKind>{ConnectionKind::other};
}

// Makes the lookup callback awaitable. The context object lives in the coroutine frame, so if the
// frame is destroyed during the wait, Qt no longer calls the callback.
QCoro::Task<bool> resolves(QString host) {
    QObject context;
    const Shared<bool> answer;
    QHostInfo::lookupHost(host, &context, [answer](const QHostInfo& info) {
        // The list is tested for being empty before first(), which must not be called on an empty
        // list.
        answer.complete(info.error() == QHostInfo::NoError && !info.addresses().isEmpty() && !info.addresses().first().isNull());
    });
    co_return co_await answer;
}

}  // namespace

DiscoverySettings DiscoverySettings::fromBuild() {
    const auto& build = buildSettings();
    DiscoverySettings settings;
    settings.fixedEndpoint = build.fixedApiBase;
    settings.initialEndpoint = build.initialApiBase;
    settings.seedHost = {build.seedHostFirstLabel, build.seedHostTopLevelDomain};
    settings.builtInSeeds = build.builtInSeeds.split(QLatin1Char(','), Qt::SkipEmptyParts);
    settings.traceBase = build.traceBase;
    settings.shortLink = build.shortLink;
    settings.shortenerName = build.shortenerName;
    settings.rawContentBase = build.rawContentBase;
    settings.seedOrg = build.seedRepoOrg;
    settings.cdnBase = build.cdnBase;
    for (const QString& mirror : build.mirrors.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // An entry is a base and a name with spaces between them: "base Name" gives two parts and
        // is kept, while "base My Name" gives three and is skipped without a message. A mirror's
        // name therefore cannot contain a space.
        const QStringList parts = mirror.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 2) settings.mirrors.append({parts[0], parts[1]});
    }
    settings.wellKnownHost = build.wellKnownHost;
    return settings;
}

// Asks m_connectivity when it is set and the platform otherwise. An empty optional from either
// means "cannot tell", and only then is the well-known host looked up; if that fails too, there is
// no name.
QCoro::Task<std::optional<QString>> NetworkManager::networkTypeName() {
    std::optional<QList<ConnectionKind>> kinds;
    if (m_connectivity) {
        kinds = co_await m_connectivity();
    } else {
        kinds = co_await platformConnectivity();
    }
    // The qm:: is needed: inside this method the plain name finds the member, which hides the free
    // function.
    if (kinds) co_return qm::networkTypeName(*kinds);
    if (co_await resolves(m_settings.wellKnownHost)) co_return QStringLiteral("Connected");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NetworkManager::fetchCloudflareTrace() {
    const auto exchange = co_await get(m_settings.traceBase + QStringLiteral("/cdn-cgi/trace"), Redirects::SameOrigin);
    if (!exchange.answer || exchange.answer->status != 200) co_return std::nullopt;
    co_return summariseTrace(QString::fromUtf8(exchange.answer->body));
}

QCoro::Task<std::optional<QString>> NetworkManager::readShortLinkRedirect() {
    // The manager can be gone by the time the request ends, so this watch is tested before any
    // member is used again.
    const auto life = m_life.weak();
    // The redirect itself is the answer wanted here: following it would lose the location header
    // that is read below.
    const auto exchange = co_await get(m_settings.shortLink, Redirects::Refuse);
    if (!life) co_return std::nullopt;
    if (!exchange.answer) {
        appendLog(QStringLiteral("[Step 4/7] ERROR: ") + exchange.failure.message);
        co_return std::nullopt;
    }
    const QByteArray location = exchange.answer->header("location");
    // An answer without a location also clears the target of an earlier run, so contentSources()
    // then builds its first address from the coordinates.
    m_redirectUrl = location.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(location));
    appendLog(QStringLiteral("[Step 4/7] Raw redirect URL: ") + m_redirectUrl.value_or(QStringLiteral("null")));
    if (!m_redirectUrl || m_redirectUrl->isEmpty()) co_return std::nullopt;
    // The target becomes a download source: only an https address is followed.
    if (QUrl(*m_redirectUrl).scheme() != QLatin1String("https")) {
        appendLog(QStringLiteral("[Step 4/7] Ignoring a redirect that is not https"));
        // Cleared as well as refused, because contentSources() would otherwise put this address
        // first in its list.
        m_redirectUrl.reset();
        co_return std::nullopt;
    }
    // Coordinates are replaced only when the address parses; if not, those already held stay. The
    // empty default on the next line serves the log lines alone and is not stored.
    if (const auto parsed = parseRawContentAddress(*m_redirectUrl, QUrl(m_settings.rawContentBase).host())) m_coordinates = parsed;
    const auto c = m_coordinates.value_or(SeedFileCoordinates{});
    appendLog(QStringLiteral("[Step 4/7] Parsed GitHub URL:"));
    appendLog(QStringLiteral("[Step 4/7]   Org: ") + c.org);
    appendLog(QStringLiteral("[Step 4/7]   Repo: ") + c.repo);
    appendLog(QStringLiteral("[Step 4/7]   Branch: ") + c.branch);
    appendLog(QStringLiteral("[Step 4/7]   File: ") + c.file);
    co_return std::optional<QString>(m_redirectUrl);  // a copy: QCoro moves from a returned lvalue
}

// Needs m_coordinates to be set, which fetchSeedContent() sees to before it asks for the sources.
// Org "o", repo "r", branch "b" and file "f" give the base followed by "/o/r/b/f".
QString NetworkManager::rawContentAddress() const {
    const auto& c = *m_coordinates;
    return m_settings.rawContentBase + QLatin1Char('/') + c.org + QLatin1Char('/') + c.repo + QLatin1Char('/') + c.branch +
           QLatin1Char('/') + c.file;
}

// The order of the list is the rank in the race: the redirect target or the raw address, then the
// CDN copy, then the mirrors as configured. fetchSeedContent() also tells first-party sources by
// their index, so a source added or moved here changes what may be stored.
QList<NetworkManager::ContentSource> NetworkManager::contentSources() const {
    const auto& c = *m_coordinates;
    QList<ContentSource> sources;
    if (m_redirectUrl && !m_redirectUrl->isEmpty()) {
        sources.append({*m_redirectUrl, QStringLiteral("GitHub Raw (") + m_settings.shortenerName + QLatin1Char(')')});
    } else {
        sources.append({rawContentAddress(), QStringLiteral("GitHub Raw (compiled-in)")});
    }
    sources.append({m_settings.cdnBase + QStringLiteral("/gh/") + c.org + QLatin1Char('/') + c.repo + QLatin1Char('@') + c.branch +
                        QLatin1Char('/') + c.file,
                    QStringLiteral("jsDelivr")});
    // A mirror takes the complete raw address, scheme included, as the path after its own base.
    for (const auto& mirror : m_settings.mirrors) sources.append({mirror.base + QLatin1Char('/') + rawContentAddress(), mirror.name});
    return sources;
}

// Races all sources for a seed file and leaves the winner's body in m_content and its standing in
// m_contentFirstParty. The name it returns is for the log; a caller takes the body from the
// members, and only after a name came back.
QCoro::Task<std::optional<QString>> NetworkManager::fetchSeedContent() {
    const auto complete = [](const SeedFileCoordinates& c) {
        return !c.org.isEmpty() && !c.repo.isEmpty() && !c.branch.isEmpty() && !c.file.isEmpty();
    };
    // One empty part is enough to drop the coordinates: each part becomes a path segment, and a
    // gap would give an address that names no file.
    if (!m_coordinates || !complete(*m_coordinates)) {
        appendLog(QStringLiteral("[Step 5/7] No coordinates from ") + m_settings.shortenerName +
                  QStringLiteral(", using compiled-in GitHub coordinates"));
        m_coordinates = SeedFileCoordinates{m_settings.seedOrg, QStringLiteral("assets"), QStringLiteral("master"),
                                            QStringLiteral("api/endpoint.txt")};
    }
    const QList<ContentSource> sources = contentSources();

    // The best-ranked seed file wins; a worse-ranked one waits at most the grace time for
    // better-ranked sources still running.
    std::vector<QCoro::Task<std::optional<QString>>> entrants;
    for (const auto& source : sources) {
        appendLog(QStringLiteral("[Step 5/7] Trying [") + source.name + QStringLiteral("]: ") + source.url);
        entrants.push_back(fetchSeedSource(m_life.weak(), source));
    }
    const auto life = m_life.weak();
    auto race = raceInOrder(std::move(entrants), kGrace);
    const auto winner = co_await std::move(race);
    // There is no winner when no source gave a seed file. The watch is tested in the same step,
    // before the members are written.
    if (!winner || !life) co_return std::nullopt;
    m_content = winner->value;
    // Indexes 0 and 1 are the redirect or raw address and the CDN copy; from 2 on they are
    // mirrors, whose body storeSeedPool() does not keep.
    m_contentFirstParty = winner->index < 2;
    appendLog(QStringLiteral("[Step 5/7] SUCCESS via [") + sources[winner->index].name + QLatin1Char(']'));
    co_return sources[winner->index].name;
}

// One entrant of the race. It takes the watch and the source by value, since it can still be
// waiting after the loop that made it has moved on.
QCoro::Task<std::optional<QString>> NetworkManager::fetchSeedSource(LifeWatch life, ContentSource source) {
    const auto exchange = co_await get(source.url, Redirects::SameOrigin);
    if (!life) co_return std::nullopt;
    if (exchange.answer && exchange.answer->status == 200) {
        // A status of 200 is not enough: a body that is no seed file, such as an error page,
        // counts as a failure, so it cannot win over a lower-ranked source.
        if (auto content = readSeedFile(exchange.answer->body)) co_return content;
    }
    if (exchange.answer) {
        appendLog(QStringLiteral("[Step 5/7] FAILED [") + source.name + QStringLiteral("] - Status: ") +
                  QString::number(exchange.answer->status) +
                  (exchange.answer->status == 200 ? QStringLiteral(" (body is not a seed pool)") : QString()));
    } else {
        appendLog(QStringLiteral("[Step 5/7] FAILED [") + source.name + QStringLiteral("] - Error: ") + exchange.failure.message);
    }
    co_return std::nullopt;
}

// Keeps a pool for later runs and answers true only when it was written. False covers a failed
// write as well as a body that was refused, so it does not by itself mean a storage error.
QCoro::Task<bool> NetworkManager::storeSeedPool(QString content, bool firstParty, bool stamp) {
    // refreshSeedPool() passes false because it has already written the time itself.
    if (stamp) {
        if (auto stamped = co_await m_preferences.setInt(kPoolRefreshedKey, Clock::instance().nowUtcMs()); !stamped) {
            appendLog(QStringLiteral("[Seed pool] Could not persist the pool: ") + stamped.error().message);
            co_return false;
        }
    }
    if (!isSeedPoolBody(content)) co_return false;
    if (!firstParty) {
        appendLog(QStringLiteral("[Seed pool] Third-party mirror body - used for this run only"));
        co_return false;
    }
    const auto pool = parseSeedPool(content);
    if (!pool) co_return false;
    // What is stored is the parser's result, not the body as it was received.
    if (auto stored = co_await m_preferences.setString(kPoolKey, *pool); !stored) {
        appendLog(QStringLiteral("[Seed pool] Could not persist the pool: ") + stored.error().message);
        co_return false;
    }
    co_return true;
}

void NetworkManager::scheduleSeedPoolRefresh() {
    // A pending timer already stands for the next refresh; setting it again would push that
    // refresh back with each call.
    if (m_refreshTimer.isActive()) return;
    // With no stored time the last refresh counts as the epoch, 0.
    const qint64 last = m_preferences.getInt(kPoolRefreshedKey).value_or(0);
    const qint64 now = Clock::instance().nowUtcMs();
    if (!isSeedPoolRefreshDue(last, now)) {
        // The difference is in milliseconds: 5,400,000 is logged as 1.5 h.
        appendLog(QStringLiteral("[Seed pool] Last refresh %1 h ago - not due").arg(double(now - last) / 3'600'000.0, 0, 'f', 1));
        return;
    }
    m_refreshTimer = Clock::instance().singleShot(kRefreshDelay, [this] { detach(refreshSeedPool(), "seed-pool refresh"); });
}

// Runs the short-link and seed-file steps outside a discovery and stores the result. Both steps
// write members such as m_redirectUrl, m_coordinates and m_content, so it gives way whenever a
// discovery is running.
QCoro::Task<> NetworkManager::refreshSeedPool() {
    if (m_discovering) co_return;
    const auto life = m_life.weak();
    // Written before the fetch, so a run that finds no source also counts and is not repeated at
    // the next start. A failed write does not stop the refresh.
    co_await m_preferences.setInt(kPoolRefreshedKey, Clock::instance().nowUtcMs());
    appendLog(QStringLiteral("[Seed pool] Background refresh (at most once per 24 h)..."));
    // The result is not needed: without a redirect, fetchSeedContent() still has the coordinates
    // from the settings.
    co_await readShortLinkRedirect();
    // Tested again because a discovery can have begun, or the manager gone, during the wait.
    if (!life || m_discovering) co_return;
    const auto source = co_await fetchSeedContent();
    if (!life) co_return;
    if (!source) {
        appendLog(QStringLiteral("[Seed pool] No source answered - keeping the previous copy"));
        co_return;
    }
    // m_content can be read here because fetchSeedContent() sets it before it returns a name.
    if (co_await storeSeedPool(*m_content, m_contentFirstParty, false)) {
        appendLog(QStringLiteral("[Seed pool] Refreshed via [") + *source + QLatin1Char(']'));
    } else {
        appendLog(QStringLiteral("[Seed pool] Fetched via [") + *source + QStringLiteral("] - not persisted (third-party mirror, or no valid seed)"));
    }
}

}  // namespace qm
