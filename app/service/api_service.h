#pragma once

#include "app/service/api_transport.h"
#include "app/service/auth_models.h"
#include "app/service/preferences_store.h"
#include "app/service/secret_store.h"
#include "app/service/user.h"
#include "common/async.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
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

    // The stored endpoint, the room identifier, the unauthorised callback and the stored
    // session (not yet verified). The stores are taken at once; the rest waits for the stored
    // sign-in, which a deferred secret store reads only after the first frame.
    QCoro::Task<> initializeService(KeyValueStore& preferences, std::unique_ptr<SecretStore> secrets);
    // Completes when initializeService() has finished; at once when it never started.
    QCoro::Task<> initialized() const;
    // The store of the token and the engine configuration; none before initializeService.
    SecretStore* secretStore() const { return m_secrets.get(); }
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

    // Data operations, one family per feature; each answers a result map
    // {"code", "message", "data"} and keeps the last-good copies its feature names.
    using ListListener = std::function<void(const std::vector<Json>&)>;
    void addDeviceListener(ListListener listener) { m_deviceListeners.push_back(std::move(listener)); }
    void addOrderListener(ListListener listener) { m_orderListeners.push_back(std::move(listener)); }
    const std::optional<Json>& deviceInfo() const { return m_deviceInfo; }
    void setDeviceInfo(std::optional<Json> descriptor) { m_deviceInfo = std::move(descriptor); }
    const std::optional<int>& deviceLimit() const { return m_deviceLimit; }
    const std::vector<Json>& orders() const { return m_orders; }
    const std::optional<Json>& membershipResult() const { return m_membershipResult; }
    const std::optional<qint64>& bonusStatusFetchedAt() const { return m_bonusStatusFetchedAt; }
    const Json& displayPriceTable() const { return m_displayPriceTable; }
    const Json& subscriptionPriceIdTable() const { return m_subscriptionPriceIdTable; }
    bool isSignedIn() const { return m_currentUser != nullptr && m_token.has_value(); }
    // Writes keys into the current user record (no announcement); nothing without a user.
    void patchCurrentUser(const Json& fields);

    QCoro::Task<Json> login(QString account, QString password);
    QCoro::Task<Json> registerAccount(Registration registration);
    QCoro::Task<Json> createGuestAccount();
    QCoro::Task<Json> sendPasswordResetCode(std::optional<Json> descriptor, QString email, QString password);
    QCoro::Task<Json> resetPassword(std::optional<Json> descriptor, QString email, QString password, QString code);

    QCoro::Task<Json> fetchDevices();
    QCoro::Task<Json> currentDevice();
    QCoro::Task<Json> removeDevice(QString id);
    QCoro::Task<Json> logout(bool localOnly);
    QCoro::Task<Json> sendDeletionCode(std::optional<Json> descriptor, QString email, QString password);
    QCoro::Task<Json> deleteAccount(std::optional<Json> descriptor, QString email, QString password, QString code);
    QCoro::Task<Json> deleteUsernameAccount(std::optional<Json> descriptor, QString password, QString username);

    QCoro::Task<Json> loadAuthenticatedData(bool quick);

    QCoro::Task<Json> fetchWallet();
    QCoro::Task<Json> fetchWalletTransactions();
    QCoro::Task<Json> fetchOrders();
    QCoro::Task<Json> cancelOrder(QString orderId);

    QCoro::Task<Json> fetchMembership();

    QCoro::Task<Json> fetchProducts();
    QCoro::Task<Json> fetchBonuses();
    QCoro::Task<Json> claimBonus(QString name);
    QCoro::Task<Json> fetchServers();

    QCoro::Task<Json> fetchPublicRule();
    QCoro::Task<Json> fetchLegalDocuments();
    QCoro::Task<Json> submitRating(qint64 stars);
    QCoro::Task<Json> fetchRating();

    QCoro::Task<Json> fetchReferralCode();
    QCoro::Task<Json> fetchDownline(std::optional<qint64> depth);
    QCoro::Task<Json> fetchCommissionHistory(bool force);
    QCoro::Task<Json> fetchCommissionStats(bool force);
    QCoro::Task<Json> getReferralCode();
    QCoro::Task<Json> getReferralStats();
    QCoro::Task<Json> getDownlineData(std::optional<qint64> depth);
    QCoro::Task<Json> getCommissionHistory(bool force);
    QCoro::Task<Json> getCommissionStats(bool force);

    QCoro::Task<Json> fetchTickets();
    QCoro::Task<Json> submitTicket(QString subject, QString content);
    QCoro::Task<Json> replyToTicket(qint64 ticketId, QString text);
    QCoro::Task<Json> fetchNotices();
    QCoro::Task<Json> fetchUnreadNoticeCount();
    QCoro::Task<Json> markNoticeRead(QString noticeId);
    QCoro::Task<Json> markAllNoticesRead();
    QCoro::Task<Json> publishNotice(QString title, QString content);

private:
    QCoro::Task<> restoreStoredState();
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
    std::optional<Shared<void>> m_initialization;
    std::optional<Shared<void>> m_startup;
    std::optional<Millis> m_lastStartupEnd;
    std::optional<Shared<Json>> m_sessionCheck;
    std::function<void()> m_sessionNoticeHook;

    // State of the data operations.
    enum class CopyKind { referralCode, downline, commissionHistory, commissionStats };
    QCoro::Task<> adoptProfile(const User& user);
    void announceDevices();
    void announceOrders();
    bool isFresh() const;
    QCoro::Task<Json> cachedFetch(CopyKind kind, bool useFresh, std::function<QCoro::Task<Result<ApiResponse<Json>>>()> request);
    std::vector<ListListener> m_deviceListeners;
    std::vector<ListListener> m_orderListeners;
    std::optional<Json> m_deviceInfo;
    std::optional<int> m_deviceLimit;
    std::vector<Json> m_orders;
    std::optional<Json> m_membershipResult;
    std::optional<qint64> m_bonusStatusFetchedAt;
    bool m_authDataLoading = false;
    bool m_authDataLoaded = false;
    std::optional<qint64> m_lastDataFetchAt;
    std::map<CopyKind, Json> m_lastGood;
    std::optional<Json> m_publicRule;
    Json m_displayPriceTable = Json::object();
    Json m_subscriptionPriceIdTable = Json::object();
};

}  // namespace qm
