/*
 * Restores the stored sign-in at launch, runs the start-up sequence and checks the session with
 * the service. initializeService comes first: it takes over the two stores and starts
 * restoreStoredState, for which startUpSequence waits. ensureStarted then settles the endpoint and
 * ends in refreshSession, whose answer sets m_token, m_deviceId and m_currentUser and goes back to
 * the stores through persistSession. Initialisation, start-up and session check each keep a shared
 * handle, so overlapping callers wait for one run. Values in memory win over stored ones.
 */
#include "app/service/api_service.h"

#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/preference_keys.h"
#include "app/service/user_api.h"
#include "common/log.h"
#include "common/json.h"
#include "common/startup_trace.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr Millis kStartupReuse = 30s;

// The token lives in the secret store under this name; the other keys in the preferences.
const QString kTokenSecret = QStringLiteral("auth_token");
const QString kTokenTimeKey = prefs::key("auth_token_timestamp");
const QString kUserKey = prefs::key("current_user");
const QString kDeviceKey = prefs::key("current_device_id");
const QString kDevicesKey = prefs::key("user_devices");
const QString kBonusKey = prefs::key("user_bonus_status");

const Logger kLog(QStringLiteral("[ApiService] "));

// Absent text, text that does not parse and JSON that is no object, such as [1], give nullopt
// alike.
std::optional<Json> decodeObject(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    auto json = parseJson(text->toUtf8());
    if (!json || !json->is_object()) return std::nullopt;
    return *std::move(json);
}

Json result(qint64 code, const char* message, Json data) { return Json{{"code", code}, {"message", message}, {"data", std::move(data)}}; }

}  // namespace

ApiService& ApiService::instance() {
    static ApiService service(ApiTransport::instance());
    return service;
}

ApiService::ApiService(ApiTransport& transport) : m_transport(transport) {}

std::optional<Json> ApiService::currentUser() const {
    if (!m_currentUser) return std::nullopt;
    return *m_currentUser;
}

// The listeners get one snapshot, so they see the same user even if one of them changes it; a null
// user arrives as nullopt. A listener must not call addUserListener from inside the call, because
// push_back may invalidate this loop.
void ApiService::setCurrentUser(std::shared_ptr<const Json> user, bool announce) {
    m_currentUser = std::move(user);
    if (!announce) return;
    const auto snapshot = currentUser();
    for (const auto& listener : m_userListeners) listener(snapshot);
}

std::optional<Json> ApiService::storedUser() const {
    return m_preferences ? decodeObject(m_preferences->getString(kUserKey)) : std::nullopt;
}

bool ApiService::endpointUsable() const { return !m_transport.isEndpointUnavailable(); }

// secrets must not be null, because restoreStoredState dereferences it unchecked. Both stores are
// set before the first suspension, which is why other methods take a present m_preferences as a
// sign that m_secrets is there too.
QCoro::Task<> ApiService::initializeService(KeyValueStore& preferences, std::unique_ptr<SecretStore> secrets) {
    m_preferences.emplace(preferences);
    m_secrets = std::move(secrets);
    m_initialization = Shared<void>::run(restoreStoredState());
    const auto running = *m_initialization;
    co_await running;
}

QCoro::Task<> ApiService::initialized() const {
    if (!m_initialization) co_return;
    const auto running = *m_initialization;
    co_await running;
}

QCoro::Task<> ApiService::restoreStoredState() {
    if (auto token = co_await m_secrets->read(kTokenSecret)) {
        m_storedToken = *token;
    } else {
        kLog.warning(QStringLiteral("Could not read the stored sign-in: ") + token.error().message);
    }
    co_await m_transport.initialize();
    m_transport.setRoomId();
    m_transport.setOnUnauthorized([this] {
        if (m_sessionNoticeHook) m_sessionNoticeHook();
    });
    co_await restoreSession();

    const auto devices = parseJson(m_preferences->getString(kDevicesKey).value_or(QString()).toUtf8());
    if (devices && devices->is_array()) {
        for (const auto& device : *devices) {
            if (device.is_object()) m_devices.push_back(device);
        }
    }
    m_bonusStatus = decodeObject(m_preferences->getString(kBonusKey));
}

// Puts the stored token and user back without asking the service. It gives up if m_token has
// meanwhile become another one: the stored user belongs to the stored token and must not be paired
// with a different sign-in.
QCoro::Task<> ApiService::restoreSession() {
    if (!m_preferences || m_currentUser) co_return;
    const auto storedToken = m_storedToken;
    if (!storedToken || storedToken->isEmpty()) co_return;
    const auto user = storedUser();
    if (!user) co_return;
    if (!m_token) m_token = storedToken;
    if (m_token != storedToken) co_return;
    if (!m_deviceId) m_deviceId = m_preferences->getString(kDeviceKey);
    auto restored = std::make_shared<const Json>(*user);
    // checkSession compares this pointer with m_currentUser to recognise an unverified user, so
    // both must share the same object.
    m_restoredUser = restored;
    setCurrentUser(restored, false);
    m_sessionRestored = true;
    syncTokenToTransport();
}

// Fills only what memory lacks, so a newer token or device id is kept. While m_storedToken holds a
// value, a reset of m_token alone does not last: the next call brings it back.
void ApiService::loadStoredSession() {
    if (!m_preferences) return;
    if (!m_token) m_token = m_storedToken;
    if (!m_deviceId) m_deviceId = m_preferences->getString(kDeviceKey);
    markCurrentDevice();
}

void ApiService::syncTokenToTransport() { m_transport.setAuthToken(m_token); }

// Ids are compared as text, since an entry may hold a number or a string: id 17 is dumped as "17"
// and matches the device id "17". Call this again after m_devices or m_deviceId changes, or the
// marks go stale.
void ApiService::markCurrentDevice() {
    for (auto& device : m_devices) {
        const auto id = device.find("id");
        QString text;
        if (id != device.end() && !id->is_null()) text = id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(id->dump());
        device["is_current"] = m_deviceId.has_value() && text == *m_deviceId;
    }
}

QCoro::Task<> ApiService::ensureStarted(bool force) {
    // A sequence that ended at once leaves a completed handle behind.
    if (m_startup && m_startup->isDone()) m_startup.reset();
    if (!m_startup) {
        // The time since the last end must lie between 0 and just under 30 s. After 12 s with a
        // usable endpoint an unforced call returns at once; after exactly 30 s it runs the
        // sequence again.
        const bool recent = m_lastStartupEnd && Clock::instance().monotonic() - *m_lastStartupEnd >= Millis(0) &&
                            Clock::instance().monotonic() - *m_lastStartupEnd < kStartupReuse;
        if (!force && recent && endpointUsable()) co_return;
        m_startup = Shared<void>::run(startUpSequence());
    }
    // The await uses a copy, because another caller may reset m_startup in the meantime.
    // Afterwards the member is tested again: it may be empty or hold a newer run, which must stay.
    const auto running = *m_startup;
    co_await running;
    if (m_startup && m_startup->isDone()) m_startup.reset();
}

QCoro::Task<> ApiService::startUpSequence() {
    // It reads the stored sign-in and the endpoint, so it follows them.
    co_await initialized();
    markStartup(QStringLiteral("start-up sequence begin"));
    try {
        loadStoredSession();
        syncTokenToTransport();
        m_transport.beginStartup();
        bool probeOk = false;
        co_await m_transport.discoverWithProbe([this, &probeOk](QString) -> QCoro::Task<Result<bool>> {
            auto bootstrap = co_await m_transport.prefetchBootstrap(true);
            if (!bootstrap) co_return bootstrap.error();
            probeOk = bootstrap->ok;
            co_return bootstrap->ok;
        });
        if (endpointUsable()) {
            if (!probeOk) {
                if (auto bootstrap = co_await m_transport.prefetchBootstrap(false); !bootstrap) {
                    kLog.debug(QStringLiteral("Start-up sequence error: ") + bootstrap.error().message);
                }
            }
            markStartup(QStringLiteral("endpoint settled"));
            m_transport.releaseStartupWaiters();
            co_await refreshSession(true);
            markStartup(QStringLiteral("session refreshed"));
            // Tested again after the refresh, so a run that lost its endpoint records no end time
            // and does not count as recent.
            if (endpointUsable()) m_lastStartupEnd = Clock::instance().monotonic();
        }
    } catch (const std::exception& error) {
        kLog.debug(QStringLiteral("Start-up sequence error: ") + QString::fromUtf8(error.what()));
    }
    // Stands after the catch, so it also runs when the endpoint stayed unusable or a
    // std::exception cut the sequence short.
    m_transport.endStartup();
}

QCoro::Task<Json> ApiService::refreshSession(bool quick) {
    if (m_sessionCheck && m_sessionCheck->isDone()) m_sessionCheck.reset();
    if (!m_sessionCheck) m_sessionCheck = Shared<Json>::run(checkSession(quick));
    const auto running = *m_sessionCheck;
    Json answer = co_await running;
    if (m_sessionCheck && m_sessionCheck->isDone()) m_sessionCheck.reset();
    co_return answer;
}

QCoro::Task<Json> ApiService::checkSession(bool quick) {
    const auto userOrNull = [this] { return m_currentUser ? *m_currentUser : Json(nullptr); };
    const auto authenticated = [this] { return m_currentUser != nullptr && m_token.has_value(); };
    // A running sign-in is busy with m_token, so the check neither loads the stored token nor asks
    // the service meanwhile.
    if (m_authInFlight > 0) {
        co_return result(0, "Auth flow in progress", Json{{"authenticated", authenticated()}, {"user", userOrNull()}});
    }
    loadStoredSession();
    syncTokenToTransport();
    // Kept to compare after the request: if m_token differs by then, the answer concerns an old
    // sign-in and must not change the new one.
    const auto noted = m_token;
    const auto notAuthenticated = [] { return result(0, "Not authenticated", Json{{"authenticated", false}}); };

    if (!noted) {
        if (const auto user = storedUser()) {
            setCurrentUser(std::make_shared<const Json>(*user), true);
            co_return result(0, "User data cached but not authenticated", Json{{"authenticated", false}, {"user", *user}});
        }
        if (m_preferences && m_preferences->getString(kUserKey)) co_await m_preferences->remove(kUserKey);
        co_return notAuthenticated();
    }

    auto answer = co_await UserApi(m_transport).get(quick);
    std::optional<QString> failure;
    if (!answer) failure = answer.error().message;

    if (!failure) {
        if (m_token != noted || m_authInFlight > 0) {
            co_return result(0, "Session changed during auth check", Json{{"authenticated", authenticated()}, {"user", userOrNull()}});
        }
        if (answer->code == 0 && answer->data) {
            const User& user = *answer->data;
            // Set silently first. The device id, the marks and the stores follow, and only then
            // are the listeners told, so they find a consistent session.
            setCurrentUser(std::make_shared<const Json>(user.profile), false);
            m_deviceId = user.device ? std::optional<QString>(user.device->id) : std::nullopt;
            markCurrentDevice();
            co_await persistSession();
            setCurrentUser(m_currentUser, true);
            co_return result(0, "Authentication valid", Json{{"authenticated", true}, {"user", userOrNull()}});
        }
        // Holds only for a user restored from disk that the service has not confirmed yet. A code
        // of 500 keeps that user as cached; 401 drops it and tells the listeners.
        if (m_currentUser && m_currentUser == m_restoredUser) {
            if (answer->code != 401) {
                co_return result(0, "Using cached authentication",
                                 Json{{"authenticated", true}, {"user", userOrNull()}, {"cached", true}});
            }
            m_restoredUser.reset();
            m_sessionRestored = false;
            if (m_preferences) co_await m_preferences->remove(kUserKey);
            setCurrentUser(nullptr, true);
        }
        co_return notAuthenticated();
    }

    // Expiry is recognised from the error text, and the match is case-sensitive. Other errors
    // leave the token in place and fall back on the stored user.
    if (failure->contains(QLatin1String("401")) || failure->contains(QLatin1String("expired")) || failure->contains(QLatin1String("Invalid"))) {
        if (m_token != noted) {
            co_return result(0, "Session changed during auth check", Json{{"authenticated", authenticated()}, {"user", userOrNull()}});
        }
        if (m_preferences) {
            co_await m_secrets->remove(kTokenSecret);
            m_storedToken.reset();
            co_await m_preferences->remove(kUserKey);
            co_await m_preferences->remove(kDeviceKey);
        }
        m_token.reset();
        m_deviceId.reset();
        m_currentUser.reset();
        syncTokenToTransport();
        co_return result(401, "Authentication expired or invalid", Json{{"authenticated", false}});
    }
    if (m_token) {
        if (const auto user = storedUser()) {
            setCurrentUser(std::make_shared<const Json>(*user), true);
            co_return result(0, "Using cached authentication", Json{{"authenticated", true}, {"user", *user}, {"cached", true}});
        }
        if (m_preferences) co_await m_preferences->remove(kUserKey);
        m_currentUser.reset();
    }
    co_return notAuthenticated();
}

// Absent values are skipped and leave their stored keys as they are. m_storedToken changes only
// after a successful write, so it keeps mirroring the secret store.
QCoro::Task<> ApiService::persistSession() {
    if (!m_preferences) co_return;
    if (m_currentUser) {
        // The engine configuration never goes into the stored sign-in.
        Json stored = *m_currentUser;
        stored.erase("config");
        stored.erase("encoded_config");
        co_await m_preferences->setString(kUserKey, QString::fromStdString(stored.dump()));
    }
    if (m_token) {
        if (auto stored = co_await m_secrets->write(kTokenSecret, *m_token)) {
            m_storedToken = m_token;
        } else {
            kLog.warning(QStringLiteral("Could not store the sign-in: ") + stored.error().message);
        }
        co_await m_preferences->setInt(kTokenTimeKey, Clock::instance().nowUtcMs());
    }
    if (m_deviceId) co_await m_preferences->setString(kDeviceKey, *m_deviceId);
}

// Empties the stores, m_storedToken and m_bonusStatus, but not m_token, m_deviceId or
// m_currentUser, which callers reset themselves. With m_storedToken gone, loadStoredSession cannot
// bring the old token back.
QCoro::Task<> ApiService::clearStoredSession() {
    if (m_preferences) {
        co_await m_preferences->remove(kUserKey);
        co_await m_secrets->remove(kTokenSecret);
        m_storedToken.reset();
        co_await m_preferences->remove(kDeviceKey);
        co_await m_preferences->remove(kDevicesKey);
        co_await m_preferences->remove(kBonusKey);
        co_await m_preferences->remove(kTokenTimeKey);
    }
    m_bonusStatus.reset();
}

}  // namespace qm
