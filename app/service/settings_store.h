#pragma once

#include "common/async.h"
#include "common/clock.h"
#include "common/result.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace qm {

class ApiTransport;
class KeyValueStore;
class SecretStore;

enum class ThemeMode { system, light, dark };

// A language with an optional region, as the user chose it.
struct SettingsLocale {
    QString language;
    QString region;
    friend bool operator==(const SettingsLocale&, const SettingsLocale&) = default;
};

// "zh_SG" gives zh and SG; further parts are ignored.
SettingsLocale parseLocale(const QString& text);
// The tag of the locale with deprecated subtags replaced ("iw" by "he", "DD" by "DE").
QString localeTagOf(const SettingsLocale& locale);

// The app-wide store of the user's choices and of last-good copies of server data. It loads
// every item from the preferences when made; `ready()` completes when that load has ended.
// Setters change memory and notify before their writes complete. The engine configuration
// holds node credentials: it lives in the secret store (the preferences keep only its saved
// time), or in memory only when there is no secret store.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    SettingsStore(KeyValueStore& preferences, ApiTransport& transport, QObject* parent = nullptr);
    SettingsStore(KeyValueStore& preferences, ApiTransport& transport, SecretStore* secrets, QObject* parent = nullptr);

    Shared<void> ready() const { return m_ready; }

    ThemeMode themeMode() const { return m_themeMode; }
    bool hasThemePreference() const { return m_hasThemePreference; }
    bool isDarkTheme(bool platformIsDark) const;
    void toggleTheme();
    QCoro::Task<Result<void>> setThemeMode(ThemeMode mode);

    const std::optional<SettingsLocale>& locale() const { return m_locale; }
    QCoro::Task<Result<void>> setLanguage(std::optional<QString> code);
    QString localeTag() const;

    const QString& appVersion() const { return m_appVersion; }
    QString versionLabel() const;

    bool isGlobalRouteMode() const { return m_routeModeGlobal; }
    QCoro::Task<> setGlobalRouteMode(bool global);

    const std::optional<QString>& selectedZone() const { return m_selectedZone; }
    QCoro::Task<Result<void>> saveSelectedZone(std::optional<QString> zone);

    const std::optional<QString>& encodedConfig() const { return m_encodedConfig; }
    const std::optional<qint64>& configSavedAt() const { return m_configSavedAt; }
    QCoro::Task<Result<void>> saveConfig(QString text);

    // The last server list, read from the preferences when asked: the app's one copy in
    // memory is the ApiProvider's, which takes it at start and saves each new one here.
    std::optional<Json> storedServerList() const { return readJson("server_list", true); }
    QCoro::Task<Result<void>> saveServerList(const Json& list);

    const std::optional<Json>& cachedMembership() const { return m_cachedMembership; }
    const std::optional<QString>& membershipExpiredAt() const { return m_membershipExpiredAt; }
    bool hasCachedMembership() const { return m_cachedMembership.has_value(); }
    bool isMembershipExpired() const;
    QCoro::Task<Result<void>> saveMembership(Json membership);
    QCoro::Task<Result<void>> clearMembership();

    const std::optional<Json>& cachedProducts() const { return m_cachedProducts; }
    QCoro::Task<Result<void>> saveProducts(Json list);
    const std::optional<Json>& cachedBonuses() const { return m_cachedBonuses; }
    QCoro::Task<Result<void>> saveBonuses(Json list);
    const std::optional<Json>& cachedReferralRules() const { return m_cachedReferralRules; }
    QCoro::Task<Result<void>> saveReferralRules(Json object);
    const std::optional<Json>& cachedReferralStats() const { return m_cachedReferralStats; }
    QCoro::Task<Result<void>> saveReferralStats(Json object);
    const std::optional<Json>& cachedDownlineData() const { return m_cachedDownlineData; }
    QCoro::Task<Result<void>> saveDownlineData(Json object);
    const std::optional<Json>& cachedCommissionStats() const { return m_cachedCommissionStats; }
    QCoro::Task<Result<void>> saveCommissionStats(Json object);
    const std::optional<Json>& cachedCommissionHistory() const { return m_cachedCommissionHistory; }
    QCoro::Task<Result<void>> saveCommissionHistory(Json list);
    const std::optional<Json>& cachedSupportTickets() const { return m_cachedSupportTickets; }
    QCoro::Task<Result<void>> saveSupportTickets(Json list);

    QMap<QString, QString> ticketLastSeen() const { return m_ticketLastSeen; }
    QCoro::Task<> markTicketSeen(QString ticketId, QString isoTime);

    QCoro::Task<std::optional<Json>> loadLegalDocuments();
    QCoro::Task<bool> saveLegalDocuments(Json list);

    bool showServiceLogs() const { return m_showServiceLogs; }
    int logTapCount() const { return m_logTapCount; }
    QCoro::Task<Result<void>> registerLogTap();

    QCoro::Task<Result<void>> clearAllCaches();
    // Sign-out and account deletion: every copy that belongs to the account goes; the
    // display choices (theme, language, route mode, zone) stay.
    QCoro::Task<Result<void>> clearAccountData();

Q_SIGNALS:
    void changed();

private:
    // The secret store can answer after the settings store went (the app root closing): a
    // wait on it goes through this, so the coroutine then ends with Abandoned instead of
    // running on. The preferences answer before their calls return.
    template <typename T>
    QCoro::Task<T> alive(QCoro::Task<T> task) { return whileAlive(QPointer<SettingsStore>(this), std::move(task)); }

    QCoro::Task<> loadAllSettings();
    QCoro::Task<> loadConfig();
    QCoro::Task<Result<void>> removeConfig();
    std::optional<Json> readJson(const char* key, bool wantList) const;
    QCoro::Task<Result<void>> saveJson(std::optional<Json>& field, const char* key, Json value);
    QCoro::Task<Result<void>> removeAll(std::vector<const char*> names);
    // Builds the list outside any coroutine frame.
    template <typename... Names>
    QCoro::Task<Result<void>> removeKeys(Names... names) {
        return removeAll(std::vector<const char*>{names...});
    }

    KeyValueStore& m_preferences;
    ApiTransport& m_transport;
    SecretStore* m_secrets = nullptr;

    ThemeMode m_themeMode = ThemeMode::system;
    bool m_hasThemePreference = false;
    std::optional<SettingsLocale> m_locale;
    QString m_appVersion;
    int m_logTapCount = 0;
    bool m_showServiceLogs = false;
    bool m_routeModeGlobal = false;
    Timer m_logTapTimer;
    Shared<void> m_ready;
    std::optional<QString> m_encodedConfig;
    std::optional<qint64> m_configSavedAt;
    std::optional<QString> m_selectedZone;
    std::optional<QString> m_membershipExpiredAt;
    std::optional<Json> m_cachedMembership;
    std::optional<Json> m_cachedProducts;
    std::optional<Json> m_cachedBonuses;
    std::optional<Json> m_cachedReferralRules;
    std::optional<Json> m_cachedDownlineData;
    std::optional<Json> m_cachedCommissionStats;
    std::optional<Json> m_cachedCommissionHistory;
    std::optional<Json> m_cachedReferralStats;
    std::optional<Json> m_cachedSupportTickets;
    QMap<QString, QString> m_ticketLastSeen;
};

}  // namespace qm
