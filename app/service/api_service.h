#pragma once

#include "app/service/api_transport.h"
#include "app/service/preferences_store.h"
#include "app/service/secret_store.h"
#include "common/async.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class KeyValueStore;

// The app's service layer: the sign-in session (token, this computer's device id, the
// current user), kept in the preferences and the secret store, checked against the service;
// and the service start-up, run once and shared by every caller.
class ApiService {
public:
    using Json = nlohmann::ordered_json;
    using UserListener = std::function<void(const std::optional<Json>&)>;

    static ApiService& instance();
    explicit ApiService(ApiTransport& transport);

    // Before the first frame: the stored endpoint, the room identifier, the unauthorised
    // callback and the stored session (not yet verified).
    QCoro::Task<> initializeService(KeyValueStore& preferences, std::unique_ptr<SecretStore> secrets);
    // Joins a running start-up; skips one that ended with a usable endpoint less than 30 s ago
    // unless forced.
    QCoro::Task<> ensureStarted(bool force = false);
    QCoro::Task<Json> refreshSession(bool quick);

    QCoro::Task<> persistSession();
    QCoro::Task<> clearStoredSession();
    void loadStoredSession();
    void syncTokenToTransport();
    void markCurrentDevice();

    // Installed by the app root: shows the session notice.
    void setSessionNoticeHook(std::function<void()> hook) { m_sessionNoticeHook = std::move(hook); }
    void addUserListener(UserListener listener) { m_userListeners.push_back(std::move(listener)); }

    const std::optional<QString>& token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }
    const std::optional<QString>& deviceId() const { return m_deviceId; }
    void setDeviceId(std::optional<QString> id) { m_deviceId = std::move(id); }
    std::optional<Json> currentUser() const;
    const std::vector<Json>& devices() const { return m_devices; }
    void setDevices(std::vector<Json> devices) { m_devices = std::move(devices); }
    const std::optional<Json>& bonusStatus() const { return m_bonusStatus; }
    bool sessionRestored() const { return m_sessionRestored; }
    int authInFlight() const { return m_authInFlight; }
    void setAuthInFlight(int count) { m_authInFlight = count; }

private:
    QCoro::Task<> restoreSession();
    QCoro::Task<> startUpSequence();
    QCoro::Task<Json> checkSession(bool quick);
    void setCurrentUser(std::shared_ptr<const Json> user, bool announce);
    std::optional<Json> storedUser() const;
    bool endpointUsable() const;

    ApiTransport& m_transport;
    std::optional<PreferencesStore> m_preferences;
    std::unique_ptr<SecretStore> m_secrets;
    std::optional<QString> m_storedToken;  // what the secret store holds
    std::optional<QString> m_token;
    int m_authInFlight = 0;
    std::optional<QString> m_deviceId;
    std::shared_ptr<const Json> m_currentUser;
    std::vector<UserListener> m_userListeners;
    std::vector<Json> m_devices;
    std::optional<Json> m_bonusStatus;
    std::shared_ptr<const Json> m_restoredUser;
    bool m_sessionRestored = false;
    std::optional<Shared<void>> m_startup;
    std::optional<Millis> m_lastStartupEnd;
    std::optional<Shared<Json>> m_sessionCheck;
    std::function<void()> m_sessionNoticeHook;
};

}  // namespace qm
