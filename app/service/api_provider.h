#pragma once

#include "app/service/api_service.h"
#include "app/service/auth_models.h"
#include "app/service/discovery_failure.h"
#include "app/service/friendly_error.h"
#include "app/service/membership.h"
#include "app/service/ticket_models.h"
#include "common/async.h"
#include "common/json.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>

namespace qm {

class SettingsStore;
class TunnelControl;

// The answer of a guarded call: its data on success, else the text to show.
template <typename T>
struct CallResult {
    std::optional<T> data;
    std::optional<QString> error;
    bool success = false;

    static CallResult ok(T value) { return {std::move(value), std::nullopt, true}; }
    static CallResult failure(QString text) { return {std::nullopt, std::move(text), false}; }
};

// The six sign-in texts, one for each DiscoveryFailureReason in its order.
struct DiagnosisTexts {
    std::array<QString, 6> texts;
    const QString& textFor(DiscoveryFailureReason reason) const { return texts[static_cast<std::size_t>(reason)]; }
};

// The signed-in user's state that the screens read, and the operations they call. One
// instance, owned by the app root; it emits changed() whenever its state changes.
class ApiProvider : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Loading = std::function<void(bool)>;
    template <typename T>
    using Call = std::function<QCoro::Task<Result<T>>()>;

    static inline const QString kTimedOut = QStringLiteral("Request timed out. Please try again.");

    ApiProvider(ApiService& service, ApiTransport& transport, QObject* parent = nullptr);

    void attachSettings(SettingsStore* store);
    void setTlx(TunnelControl* tlx) { m_tlx = tlx; }
    // Shows a guarded call's failure in the message bar of the view that asked.
    void setErrorPresenter(std::function<void(QObject*, const QString&)> presenter) { m_errorPresenter = std::move(presenter); }
    void applyZoneSelection();
    void onSettingsChanged();
    void resetState();
    void dispose();

    // Runs `call` for at most 30 s (it is not cancelled then); failures become texts.
    template <typename T>
    QCoro::Task<CallResult<T>> safeCall(Call<T> call, QPointer<QObject> context, bool showError);
    template <typename T>
    QCoro::Task<CallResult<T>> withLoading(Call<T> call, QPointer<QObject> context, Loading setLoading, bool showError = true);
    void setLoading(bool loading);
    void setLoadingKeepError(bool loading);
    void setZoneLabel(const QString& label);
    void setOrderStatusFilter(const QString& filter);

    // Sign-in, registration, password reset and the silent guest account.
    QCoro::Task<bool> login(QString account, QString password, QString fallbackText, QString connectingText, DiagnosisTexts texts);
    QCoro::Task<bool> registerAccount(Registration registration);
    QCoro::Task<bool> sendRegistrationCode(QString email, QString password);
    QCoro::Task<Json> sendPasswordResetCode(QString email, QString password);
    QCoro::Task<bool> resetPassword(QString email, QString code, QString password);
    QCoro::Task<bool> ensureGuestAccount();
    QCoro::Task<> stopTunnelBeforeAuth();

    // Signed-in data, devices, sign-out and account deletion.
    QCoro::Task<bool> refreshAccount(bool quick = false);
    QCoro::Task<> loadSessionData(bool quick = false);
    QCoro::Task<> ensureServiceStarted();
    // The stored session is known (hasRestoredSession() answers) once this completes.
    QCoro::Task<> serviceInitialized();
    QCoro::Task<> loadDevices();
    QCoro::Task<bool> removeDevice(QString serial);
    QCoro::Task<Json> logout(bool localOnly = false);
    QCoro::Task<Json> requestAccountDeletion(QString password);
    QCoro::Task<bool> confirmAccountDeletion(QString code, QString password);
    QCoro::Task<bool> deleteUsernameAccount(QString password);

    // Wallet and orders.
    QCoro::Task<> loadWallet();
    QCoro::Task<> loadOrders();
    QCoro::Task<bool> cancelOrder(QString orderId);

    // Membership, the engine configuration and the zone.
    QCoro::Task<> refreshMembership();
    void restoreMembershipFromCache();
    QCoro::Task<Result<void>> applyMembership(Json data);
    bool updateUsage(const std::optional<Json>& usageMap);
    QCoro::Task<std::optional<QString>> getConfig();
    QCoro::Task<std::optional<QString>> fetchConfig(bool force = false, bool persist = true);
    QCoro::Task<std::optional<QString>> refreshConfig();
    QCoro::Task<> saveConfig(QString text);
    void selectZone(const QString& zone);
    bool isCountryRestricted(const QString& code) const;

    // Shop, bonuses, servers, public data and rating.
    QCoro::Task<> loadShop();
    QCoro::Task<> refreshShop(bool force = false);
    QCoro::Task<> loadProducts();
    QCoro::Task<> loadShopBonuses();
    QCoro::Task<> loadBonuses(bool force = false);
    QCoro::Task<bool> claimBonus(QString name);
    QCoro::Task<> loadServers();
    QCoro::Task<> loadPublicRule();
    QCoro::Task<> loadReferralShortDomains();
    QCoro::Task<Json> syncLegalDocuments();
    QCoro::Task<bool> submitRating(qint64 stars);
    QCoro::Task<std::optional<qint64>> loadRating();

    // Referral, commission, tickets and notices.
    QCoro::Task<> loadReferralCode();
    QCoro::Task<> loadReferralStats();
    QCoro::Task<> loadDownline();
    QCoro::Task<> loadReferralRules();
    QCoro::Task<> loadCommissions(bool force = false);
    // The tickets, or the failure text (the caller keeps its own list then).
    QCoro::Task<Result<Json>> loadSupportTickets();
    QCoro::Task<Result<std::optional<Json>>> submitTicket(QString subject, QString content);
    QCoro::Task<Json> replyToTicket(qint64 ticketId, QString text);
    QCoro::Task<bool> loadNotices();
    QCoro::Task<bool> loadUnreadNoticeCount();
    QCoro::Task<bool> markNoticeRead(QString noticeId);
    QCoro::Task<bool> markAllNoticesRead();
    QCoro::Task<bool> publishNotice(QString title, QString content);

    // Fields as the screens read them.
    const std::optional<Json>& currentUser() const { return m_currentUser; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool configStale() const { return m_configStale; }
    const Json& devices() const { return m_devices; }
    int deviceLimit() const { return m_deviceLimit.value_or(10); }
    const Json& orders() const { return m_orders; }
    const QString& orderStatusFilter() const { return m_orderStatusFilter; }
    qint64 walletBalance() const { return m_walletBalance; }
    qint64 heldBalance() const { return m_heldBalance; }
    qint64 availableBalance() const { return m_availableBalance; }
    const QString& walletId() const { return m_walletId; }
    Json walletTransactions() const { return m_walletTransactions; }
    qint64 totalReferrals() const { return m_totalReferrals; }
    qint64 activeReferrals() const { return m_activeReferrals; }
    qint64 totalEarned() const { return m_totalEarned; }
    qint64 pendingRewards() const { return m_pendingRewards; }
    const QString& currentTier() const { return m_currentTier; }
    const QString& nextTier() const { return m_nextTier; }
    qint64 referralsToNextTier() const { return m_referralsToNextTier; }
    double conversionRate() const { return m_conversionRate; }
    const Json& referralEntries() const { return m_referralEntries; }
    const Json& downlineData() const { return m_downlineData; }
    const Json& commissionStats() const { return m_commissionStats; }
    const Json& commissionHistory() const { return m_commissionHistory; }
    qint64 referralTier() const { return m_referralTier; }
    const Json& referralRewards() const { return m_referralRewards; }
    const QList<double>& commissionRates() const { return m_commissionRates; }
    const QMap<QString, QString>& referralStatsText() const { return m_referralStatsText; }
    const Json& payoutRules() const { return m_payoutRules; }
    qint64 serverCountOffset() const { return m_serverCountOffset; }
    QStringList referralShortDomains() const { return m_referralShortDomains; }
    const Json& products() const { return m_products; }
    // Plan name to display prices in cents, as the service's public rule set it; empty until loadPublicRule.
    const Json& displayPriceTable() const { return m_service.displayPriceTable(); }
    const std::optional<Json>& membership() const { return m_membership; }
    const std::optional<qint64>& membershipExpiry() const { return m_membershipExpiry; }
    const TrafficUsage& usage() const { return m_usage; }
    bool isLoadingMembership() const { return m_isLoadingMembership; }
    const Json& bonuses() const { return m_bonuses; }
    bool isLoadingBonuses() const { return m_isLoadingBonuses; }
    QList<Notice> notices() const { return m_notices; }
    qint64 unreadNoticeCount() const { return m_unreadNoticeCount; }
    bool isLoadingNotices() const { return m_isLoadingNotices; }
    const Json& servers() const { return m_servers; }
    const QString& selectedZoneLabel() const { return m_selectedZoneLabel; }
    bool isAutoZone() const { return m_isAutoZone; }
    bool bonusListTaken() const { return m_bonusListTaken; }
    Json legalDocuments() const { return m_legalDocuments; }

    // Derived readings.
    bool isAuthenticated() const;
    bool isGuest() const;
    bool hasRestoredSession() const;
    bool isEndpointUnavailable() const;
    std::optional<QString> authToken() const { return m_service.token(); }
    // The transport the provider's service uses: the one that pages calling endpoint
    // classes directly must make ready and use too.
    ApiTransport& transport() const { return m_transport; }
    QString userId() const;
    QString displayName() const;
    std::optional<QString> username() const;
    bool hasUsername() const;
    std::optional<QString> email() const;
    std::optional<QString> registrationDate() const;
    bool isMember() const;
    std::optional<QString> membershipExpiryText() const;
    bool isMembershipExpired() const;
    bool isStoredMembershipExpired() const;
    qint64 usedGigabytes() const { return m_usage.monthBytes / 1'000'000'000; }
    qint64 capGigabytes() const { return m_usage.capBytes / 1'000'000'000; }
    bool usageWarning() const { return m_usage.showWarning; }
    bool isOverQuota() const { return m_usage.overQuota; }
    // Whether the order status filter shows `order`.
    bool showsOrder(const Json& order) const;
    QString referralCode() const;
    qint64 referralRewardCount() const { return static_cast<qint64>(m_referralRewards.size()); }
    std::optional<qint64> firstCommissionPercent() const;
    std::map<int, int> downlineCountsByLevel() const;
    std::map<int, int> downlineThisMonthByLevel() const;
    bool isAdmin() const;

Q_SIGNALS:
    void changed();

private:
    // The provider goes with the app root, also while one of its calls waits. Every wait on
    // something outside the provider (the service, the settings store, the tunnel, the clock)
    // goes through this, so a call that resumes after the provider went ends with Abandoned
    // instead of running on into it.
    template <typename T>
    QCoro::Task<T> alive(QCoro::Task<T> task) { return whileAlive(QPointer<ApiProvider>(this), std::move(task)); }

    void notify() { Q_EMIT changed(); }
    void setError(std::optional<QString> text) { m_errorMessage = std::move(text); }
    void takeUser(const std::optional<Json>& user);
    void patchUser(const Json& fields);
    Json descriptor() const;
    void installDescriptor();
    void setMembershipLoading(bool loading);
    QCoro::Task<> clearAccountCaches();
    // Both deletion roads end alike: a code-0 answer signs out and clears the caches.
    QCoro::Task<bool> finishAccountDeletion(CallResult<Json> result);
    QCoro::Task<> refreshShopSteps();
    QCoro::Task<Json> syncLegalSteps();
    QCoro::Task<Result<bool>> deriveReferralRules();
    void applyReferralStats(const Json& data);
    QCoro::Task<void> afterSignIn();

    ApiService& m_service;
    ApiTransport& m_transport;
    QPointer<SettingsStore> m_settings;
    TunnelControl* m_tlx = nullptr;
    std::function<void(QObject*, const QString&)> m_errorPresenter;
    std::optional<Json> m_deviceInfo;
    bool m_disposed = false;

    std::optional<Json> m_currentUser;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_configStale = false;
    Json m_devices = Json::array();
    std::optional<int> m_deviceLimit;
    Json m_orders = Json::array();
    QString m_orderStatusFilter = QStringLiteral("all");
    qint64 m_walletBalance = 0;
    qint64 m_heldBalance = 0;
    qint64 m_availableBalance = 0;
    QString m_walletId;
    Json m_walletTransactions = Json::array();
    QString m_cachedReferralCode;
    qint64 m_totalReferrals = 0;
    qint64 m_activeReferrals = 0;
    qint64 m_totalEarned = 0;
    qint64 m_pendingRewards = 0;
    QString m_currentTier;
    QString m_nextTier;
    qint64 m_referralsToNextTier = 0;
    double m_conversionRate = 0;
    Json m_referralEntries = Json::array();
    Json m_downlineData = Json::object();
    Json m_commissionStats = Json::object();
    Json m_commissionHistory = Json::array();
    qint64 m_referralTier = 1;
    Json m_referralRewards = Json::array();
    QList<double> m_commissionRates;
    QMap<QString, QString> m_referralStatsText;
    Json m_payoutRules = Json::object();
    qint64 m_serverCountOffset = 50;
    QStringList m_referralShortDomains;
    Json m_products = Json::array();
    std::optional<Json> m_membership;
    std::optional<qint64> m_membershipExpiry;
    TrafficUsage m_usage;
    bool m_isLoadingMembership = false;
    Json m_bonuses = Json::array();
    bool m_isLoadingBonuses = false;
    QList<Notice> m_notices;
    qint64 m_unreadNoticeCount = 0;
    bool m_isLoadingNotices = false;
    Json m_servers = Json::array();
    QString m_selectedZoneLabel = QStringLiteral("All");
    bool m_isAutoZone = true;
    bool m_bonusListTaken = false;
    std::optional<qint64> m_lastShopRefresh;
    std::optional<Shared<void>> m_shopRefreshInFlight;
    Json m_legalDocuments = Json::array();
    std::optional<Shared<Json>> m_legalSyncInFlight;
};

template <typename T>
QCoro::Task<CallResult<T>> ApiProvider::safeCall(Call<T> call, QPointer<QObject> context, bool showError) {
    QPointer guard(this);
    std::optional<QString> failure;
    try {
        // The call may run on after the wait: it keeps its closure.
        auto running = runHolding(std::move(call));
        auto waiting = alive(waitAtMost(std::move(running), std::chrono::seconds(30)));
        auto outcome = co_await std::move(waiting);
        if (!outcome) {
            failure = kTimedOut;
        } else if (!*outcome) {
            failure = friendlyErrorMessage(outcome->error());
        } else {
            co_return CallResult<T>::ok(std::move(**outcome));
        }
    } catch (const std::exception& escaped) {
        // Abandoned: the provider went meanwhile, and nothing of it may run.
        if (!guard) throw;
        failure = friendlyErrorMessage(unexpectedFailure(QString::fromUtf8(escaped.what())));
    }
    if (showError && context && m_errorPresenter) m_errorPresenter(context.data(), *failure);
    co_return CallResult<T>::failure(*failure);
}

template <typename T>
QCoro::Task<CallResult<T>> ApiProvider::withLoading(Call<T> call, QPointer<QObject> context, Loading setLoading, bool showError) {
    setLoading(true);
    auto result = co_await safeCall<T>(std::move(call), std::move(context), showError);
    setLoading(false);
    co_return result;
}

}  // namespace qm
