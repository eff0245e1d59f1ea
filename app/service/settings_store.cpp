/*
 * Keeps the user's settings, the engine configuration and the last service answers in memory,
 * backed by the preferences and, for the configuration, by a secret store when one is given. The
 * constructor starts loadAllSettings, which fills the members in stages and completes m_ready at
 * the end; before that, readers can see defaults. Most setters change the member and emit
 * changed() before they wait for the write, so after a failed write the new value still holds for
 * this run. setLanguage works the other way round and writes first.
 */
#include "app/service/settings_store.h"

#include "app/service/api_transport.h"
#include "app/service/key_value_store.h"
#include "app/service/preference_keys.h"
#include "app/service/secret_store.h"
#include "app/service/stored_values.h"
#include "common/iso_time.h"
#include "common/json.h"
#include "common/log.h"

#include <QCoreApplication>
#include <QLocale>

#include <unicode/locid.h>

namespace qm {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr Millis kLogTapWindow = 2s;
constexpr int kLogTapsToShow = 5;

// The engine configuration's name in the secret store.
constexpr const char* kConfigSecret = "encoded_config";

QString key(const char* name) { return prefs::key(name); }

}  // namespace

// "pt_BR" gives language "pt" and region "BR"; "de" gives "de" and an empty region.
SettingsLocale parseLocale(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('_'));
    return {parts.value(0), parts.size() >= 2 ? parts[1] : QString()};
}

QString localeTagOf(const SettingsLocale& locale) {
    // The temporary strings live until the end of this declaration, which is enough because
    // icu::Locale copies the text. A null country means no region, and if ICU cannot canonicalize
    // the result, the parts are used as given.
    icu::Locale icu(locale.language.toStdString().c_str(), locale.region.isEmpty() ? nullptr : locale.region.toStdString().c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu.canonicalize(status);
    const QString language = U_SUCCESS(status) ? QString::fromLatin1(icu.getLanguage()) : locale.language;
    const QString region = U_SUCCESS(status) ? QString::fromLatin1(icu.getCountry()) : locale.region;
    return region.isEmpty() ? language : language + QLatin1Char('_') + region;
}

SettingsStore::SettingsStore(KeyValueStore& preferences, ApiTransport& transport, QObject* parent)
    : SettingsStore(preferences, transport, nullptr, parent) {}

SettingsStore::SettingsStore(KeyValueStore& preferences, ApiTransport& transport, SecretStore* secrets, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_transport(transport), m_secrets(secrets) {
    detach(loadAllSettings(), "settings load");
}

// A missing entry and an empty one both count as nothing cached. wantList has to match the shape
// the entry was saved in.
std::optional<Json> SettingsStore::readJson(const char* name, bool wantList) const {
    const auto text = m_preferences.getString(key(name));
    if (!text || text->isEmpty()) return std::nullopt;
    return readStoredJson(text->toUtf8(), wantList ? StoredShape::List : StoredShape::Object);
}

// changed() goes out after each early stage so that the version, theme and language can show
// before the configuration has been read. The cached answers are read after the last changed(), so
// wait for m_ready before relying on them.
QCoro::Task<> SettingsStore::loadAllSettings() {
    m_appVersion = QCoreApplication::applicationVersion();
    Q_EMIT changed();

    m_hasThemePreference = m_preferences.getBool(key("has_theme_preference")).value_or(false);
    m_themeMode = ThemeMode::system;
    // A stored theme_mode counts only together with the flag. The stored text looks like
    // "ThemeMode.dark", hence the search for a part of it; any other text leaves the system theme.
    if (m_hasThemePreference) {
        const QString theme = m_preferences.getString(key("theme_mode")).value_or(QString());
        if (theme.contains(QLatin1String("light"))) m_themeMode = ThemeMode::light;
        else if (theme.contains(QLatin1String("dark"))) m_themeMode = ThemeMode::dark;
    }
    Q_EMIT changed();

    if (const auto language = m_preferences.getString(key("app_language"))) m_locale = parseLocale(*language);
    Q_EMIT changed();

    m_showServiceLogs = m_preferences.getBool(key("show_service_logs")).value_or(false);
    m_routeModeGlobal = m_preferences.getBool(key("route_mode_global")).value_or(false);
    // The transport keeps its own setting, so the stored mode has to be passed on here as
    // setGlobalRouteMode does for a change.
    m_transport.setRouteModeGlobal(m_routeModeGlobal);

    co_await loadConfig();
    m_selectedZone = m_preferences.getString(key("selected_zone"));
    Q_EMIT changed();
    m_membershipExpiredAt = m_preferences.getString(key("membership_expired_at"));
    m_cachedMembership = readJson("cached_membership", false);
    m_cachedProducts = readJson("cached_products", true);
    m_cachedBonuses = readJson("cached_bonuses", true);
    m_cachedReferralRules = readJson("cached_referral_rules", false);
    m_cachedDownlineData = readJson("cached_downline_data", false);
    m_cachedCommissionStats = readJson("cached_commission_stats", false);
    m_cachedCommissionHistory = readJson("cached_commission_history", true);
    m_cachedReferralStats = readJson("cached_referral_stats", false);
    m_cachedSupportTickets = readJson("cached_support_tickets", true);

    m_ticketLastSeen.clear();
    if (const auto seen = readJson("support_ticket_last_seen", false)) m_ticketLastSeen = readTicketLastSeen(*seen);
    m_ready.complete();
}

// Loads the configuration from the secret store, or moves the preferences entry there when the
// store gives none. Without a secret store the preferences entry is used where it is.
QCoro::Task<> SettingsStore::loadConfig() {
    m_configSavedAt = m_preferences.getInt(key("encoded_config_saved_at"));
    // Earlier builds kept the configuration in the preferences file: it moves out once.
    const auto legacy = m_preferences.getString(key("encoded_config"));
    if (!m_secrets) {
        m_encodedConfig = legacy;
        co_return;
    }
    const QString name = QLatin1String(kConfigSecret);
    auto reading = alive(m_secrets->read(name));
    if (auto stored = co_await std::move(reading); stored && *stored) {
        m_encodedConfig = **stored;
    } else if (legacy) {
        const QString text = *legacy;
        auto moving = alive(m_secrets->write(name, text));
        // Returning before the removal below leaves the entry in the preferences, so the next
        // start can try the move again.
        if (auto moved = co_await std::move(moving); !moved) co_return;
        m_encodedConfig = legacy;
    }
    // Reached only after the secret store has given or accepted a configuration, so this does not
    // delete the last copy. The result can be ignored: if the entry stays, the next start finds
    // the stored secret and tries the removal again.
    if (legacy) (void)co_await m_preferences.remove(key("encoded_config"));
}

bool SettingsStore::isDarkTheme(bool platformIsDark) const {
    switch (m_themeMode) {
    case ThemeMode::dark: return true;
    case ThemeMode::light: return false;
    case ThemeMode::system: return platformIsDark;
    }
    // Reached only by a value outside the enum.
    return platformIsDark;
}

void SettingsStore::toggleTheme() {
    detach(setThemeMode(m_themeMode == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark), "toggle theme");
}

QCoro::Task<Result<void>> SettingsStore::setThemeMode(ThemeMode mode) {
    if (mode == m_themeMode) co_return Result<void>();
    m_themeMode = mode;
    m_hasThemePreference = true;
    Q_EMIT changed();
    const char* name = mode == ThemeMode::light ? "light" : mode == ThemeMode::dark ? "dark" : "system";
    auto theme = co_await m_preferences.setString(key("theme_mode"), QStringLiteral("ThemeMode.") + QLatin1String(name));
    if (!theme) co_return theme;
    // Written after the text and only if that succeeded, so a first choice cannot leave the flag
    // set with no theme beside it.
    co_return co_await m_preferences.setBool(key("has_theme_preference"), true);
}

// Without a code the entry is removed and localeTag goes back to the system's language. The member
// changes only after a successful write, so on failure the language in use stays as it was.
QCoro::Task<Result<void>> SettingsStore::setLanguage(std::optional<QString> code) {
    const QString name = key("app_language");
    Result<void> written;
    if (code) {
        written = co_await m_preferences.setString(name, *code);
    } else {
        written = co_await m_preferences.remove(name);
    }
    if (!written) co_return written;
    m_locale = code ? std::optional<SettingsLocale>(parseLocale(*code)) : std::nullopt;
    Q_EMIT changed();
    co_return Result<void>();
}

QString SettingsStore::localeTag() const {
    if (m_locale) return localeTagOf(*m_locale);
    const QLocale system = QLocale::system();
    const QStringList parts = system.name().split(QLatin1Char('_'));
    // A system name such as "en_US" gives both parts; for a name without "_", such as "C",
    // value(1) gives an empty region and does not fail.
    return localeTagOf({parts.value(0), parts.value(1)});
}

QString SettingsStore::versionLabel() const { return m_appVersion.isEmpty() ? QString() : QStringLiteral("v") + m_appVersion; }

QCoro::Task<> SettingsStore::setGlobalRouteMode(bool global) {
    if (global == m_routeModeGlobal) co_return;
    m_routeModeGlobal = global;
    m_transport.setRouteModeGlobal(global);
    Q_EMIT changed();
    // A failed write is only logged: the new mode holds for this run, and the next start reads the
    // older stored one.
    if (auto written = co_await m_preferences.setBool(key("route_mode_global"), global); !written) {
        log::developer(u"SettingsStore", QStringLiteral("Failed to persist route mode: ") + written.error().message);
    }
}

QCoro::Task<Result<void>> SettingsStore::saveSelectedZone(std::optional<QString> zone) {
    m_selectedZone = zone;
    Q_EMIT changed();
    if (!zone) co_return co_await m_preferences.remove(key("selected_zone"));
    co_return co_await m_preferences.setString(key("selected_zone"), *zone);
}

QCoro::Task<Result<void>> SettingsStore::saveConfig(QString text) {
    // Equal text without a saved time does not count as unchanged. It is written once more so that
    // it gets a time.
    const bool unchanged = m_encodedConfig == text && m_configSavedAt.has_value();
    m_encodedConfig = text;
    if (!unchanged) m_configSavedAt = Clock::instance().nowUtcMs();
    Q_EMIT changed();
    if (unchanged) co_return Result<void>();
    if (m_secrets) {
        const QString name = QLatin1String(kConfigSecret);
        auto writing = alive(m_secrets->write(name, text));
        // The saved time is written after the text, so when the text fails the stored time is not
        // moved forward for a configuration that was never kept.
        if (auto written = co_await std::move(writing); !written) co_return written;
    }
    co_return co_await m_preferences.setInt(key("encoded_config_saved_at"), *m_configSavedAt);
}

QCoro::Task<Result<void>> SettingsStore::removeConfig() {
    m_encodedConfig.reset();
    m_configSavedAt.reset();
    Q_EMIT changed();
    if (m_secrets) {
        const QString name = QLatin1String(kConfigSecret);
        auto removing = alive(m_secrets->remove(name));
        if (auto removed = co_await std::move(removing); !removed) co_return removed;
    }
    // The old preferences entry has to go as well: loadConfig would find no secret at the next
    // start and move that entry back in.
    co_return co_await removeKeys("encoded_config", "encoded_config_saved_at");
}

QCoro::Task<Result<void>> SettingsStore::saveJson(std::optional<Json>& field, const char* name, Json value) {
    // A list loaded again is mostly the one kept: writing it out again would cost as much as
    // showing it.
    if (field == value) co_return Result<void>();
    // Made before the move below empties value. dump() throws on text that is not valid UTF-8, and
    // at this point the field still holds its earlier content.
    const QString text = QString::fromStdString(value.dump());
    // Kept without a copy: a cached list may hold thousands of items.
    field = std::move(value);
    Q_EMIT changed();
    auto writing = m_preferences.setString(key(name), text);
    co_return co_await std::move(writing);
}

QCoro::Task<Result<void>> SettingsStore::saveServerList(const Json& list) {
    // Written out before the call returns: the caller keeps the list, nothing here copies it.
    return m_preferences.setString(key("server_list"), QString::fromStdString(list.dump()));
}
// This and the savers below pair a member with the entry that loadAllSettings reads it from, in
// the same list or object shape. A change to a name or shape has to be made in both places.
QCoro::Task<Result<void>> SettingsStore::saveProducts(Json list) { return saveJson(m_cachedProducts, "cached_products", std::move(list)); }
QCoro::Task<Result<void>> SettingsStore::saveBonuses(Json list) { return saveJson(m_cachedBonuses, "cached_bonuses", std::move(list)); }
QCoro::Task<Result<void>> SettingsStore::saveReferralRules(Json object) {
    return saveJson(m_cachedReferralRules, "cached_referral_rules", std::move(object));
}
QCoro::Task<Result<void>> SettingsStore::saveReferralStats(Json object) {
    return saveJson(m_cachedReferralStats, "cached_referral_stats", std::move(object));
}
QCoro::Task<Result<void>> SettingsStore::saveDownlineData(Json object) {
    return saveJson(m_cachedDownlineData, "cached_downline_data", std::move(object));
}
QCoro::Task<Result<void>> SettingsStore::saveCommissionStats(Json object) {
    return saveJson(m_cachedCommissionStats, "cached_commission_stats", std::move(object));
}
QCoro::Task<Result<void>> SettingsStore::saveCommissionHistory(Json list) {
    return saveJson(m_cachedCommissionHistory, "cached_commission_history", std::move(list));
}
QCoro::Task<Result<void>> SettingsStore::saveSupportTickets(Json list) {
    return saveJson(m_cachedSupportTickets, "cached_support_tickets", std::move(list));
}

// With no expiry time known the membership counts as expired, which is also the answer until
// loadAllSettings has read the time.
bool SettingsStore::isMembershipExpired() const {
    // A time without a zone is UTC, as every service time is.
    return !m_membershipExpiredAt || isPastOrEmpty(*m_membershipExpiredAt);
}

QCoro::Task<Result<void>> SettingsStore::saveMembership(Json membership) {
    m_cachedMembership = membership;
    // A missing, null or empty "expired_at" keeps the expiry known so far. A value that is not a
    // string is kept as its JSON text, so the number 1700 becomes "1700".
    if (const auto it = membership.find("expired_at"); it != membership.end() && !it->is_null()) {
        const QString expiry = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
        if (!expiry.isEmpty()) m_membershipExpiredAt = expiry;
    }
    Q_EMIT changed();
    auto written = co_await m_preferences.setString(key("cached_membership"), QString::fromStdString(membership.dump()));
    // The expiry is checked after the wait because clearMembership may have reset it meanwhile;
    // the line below dereferences it.
    if (!written || !m_membershipExpiredAt || m_membershipExpiredAt->isEmpty()) co_return written;
    co_return co_await m_preferences.setString(key("membership_expired_at"), *m_membershipExpiredAt);
}

QCoro::Task<Result<void>> SettingsStore::clearMembership() {
    m_cachedMembership.reset();
    m_membershipExpiredAt.reset();
    Q_EMIT changed();
    co_return co_await removeKeys("cached_membership", "membership_expired_at");
}

// A mark only moves forward. With 10:00 stored, 09:00 or 10:00 again changes nothing and 10:05
// replaces it. A stored time that cannot be read counts as none, while a new one that cannot be
// read is dropped.
QCoro::Task<> SettingsStore::markTicketSeen(QString ticketId, QString isoTime) {
    if (ticketId.isEmpty() || isoTime.isEmpty()) co_return;
    const auto time = parseIsoTimeOrNull(isoTime);
    if (!time) co_return;
    const auto stored = m_ticketLastSeen.contains(ticketId) ? parseIsoTimeOrNull(m_ticketLastSeen.value(ticketId)) : std::nullopt;
    if (stored && *time <= *stored) co_return;
    m_ticketLastSeen.insert(ticketId, isoTime);
    Q_EMIT changed();
    // The marks share one preferences entry, so the whole map is written out for each change.
    Json seen = Json::object();
    for (auto it = m_ticketLastSeen.cbegin(); it != m_ticketLastSeen.cend(); ++it) seen[it.key().toStdString()] = it.value().toStdString();
    // The mark only steers an unread hint; a lost write is harmless.
    const auto written = co_await m_preferences.setString(key("support_ticket_last_seen"), QString::fromStdString(seen.dump()));
    Q_UNUSED(written);
}

// Entries that are not objects are left out, so a stored list can come back as an empty array; no
// value means that no list could be read.
QCoro::Task<std::optional<Json>> SettingsStore::loadLegalDocuments() {
    auto list = readJson("legal_documents", true);
    if (!list) co_return std::nullopt;
    Json documents = Json::array();
    for (const auto& element : *list) {
        if (element.is_object()) documents.push_back(element);
    }
    co_return documents;
}

QCoro::Task<bool> SettingsStore::saveLegalDocuments(Json list) {
    Json kept = Json::array();
    if (list.is_array()) {
        for (const auto& element : list) {
            if (element.is_object()) kept.push_back(element);
        }
    }
    // Missing, not a string, or only white space.
    const auto blank = [](const Json& document, const char* name) {
        const auto it = document.find(name);
        return it == document.end() || !it->is_string() || QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
    };
    // One document without both texts rejects the whole list, and so does a list with no objects
    // in it. What was cached before then stays untouched.
    const bool incomplete = kept.empty() || std::any_of(kept.begin(), kept.end(), [&](const Json& document) {
                                return blank(document, "user_agreement") || blank(document, "privacy_policy");
                            });
    if (incomplete) {
        log::developer(u"SettingsStore", u"Refusing to cache incomplete legal documents");
        co_return false;
    }
    auto written = co_await m_preferences.setString(key("legal_documents"), QString::fromStdString(kept.dump()));
    if (written) {
        // The first document's hash stands for the whole list. A hash that is not a string is kept
        // as its JSON text, so 42 becomes "42".
        const auto hash = kept.front().find("hash");
        const QString text = hash == kept.front().end() || hash->is_null()
                                 ? QString()
                                 : (hash->is_string() ? QString::fromStdString(hash->get<std::string>()) : QString::fromStdString(hash->dump())).trimmed();
        const QString name = key("legal_documents_hash");
        if (text.isEmpty()) {
            // Without a new hash the old one has to go, or it would stand beside documents it does
            // not belong to.
            written = co_await m_preferences.remove(name);
        } else {
            written = co_await m_preferences.setString(name, text);
        }
    }
    // Written last, so the time moves only when the documents and their hash have both been
    // stored.
    if (written) written = co_await m_preferences.setInt(key("legal_documents_synced_at"), Clock::instance().nowUtcMs());
    if (!written) {
        log::developer(u"SettingsStore", QStringLiteral("Failed to save legal documents: ") + written.error().message);
        co_return false;
    }
    co_return true;
}

QCoro::Task<Result<void>> SettingsStore::registerLogTap() {
    if (m_showServiceLogs) co_return Result<void>();
    m_logTapTimer = Clock::instance().singleShot(kLogTapWindow, [this] { m_logTapCount = 0; });
    // Taps one to four end here and the fifth goes on, unless the timer's callback has set the
    // count back to zero in between.
    if (++m_logTapCount < kLogTapsToShow) co_return Result<void>();
    m_showServiceLogs = true;
    m_logTapTimer.cancel();
    auto written = co_await m_preferences.setBool(key("show_service_logs"), true);
    Q_EMIT changed();
    co_return written;
}

// Stops at the first failure: the names before it are gone and those after it remain. The vector
// is held by value across the waits, but its pointers are not copied text, so pass string
// literals.
QCoro::Task<Result<void>> SettingsStore::removeAll(std::vector<const char*> names) {
    for (const char* name : names) {
        if (auto removed = co_await m_preferences.remove(key(name)); !removed) co_return removed;
    }
    co_return Result<void>();
}

// Clears stage by stage and returns the first error, leaving the later stages as they were. Where
// a stage has a member, it is reset before its entry is removed, so the screen can be ahead of the
// disk. Theme, language and route mode are not touched.
QCoro::Task<Result<void>> SettingsStore::clearAllCaches() {
    auto step = co_await removeConfig();
    if (!step) co_return step;
    Q_EMIT changed();
    // saveServerList keeps nothing in memory, so there is only the entry to remove.
    if (step = co_await removeKeys("server_list"); !step) co_return step;
    if (step = co_await saveSelectedZone(std::nullopt); !step) co_return step;
    if (step = co_await clearMembership(); !step) co_return step;
    m_cachedProducts.reset();
    Q_EMIT changed();
    if (step = co_await removeKeys("cached_products"); !step) co_return step;
    m_cachedBonuses.reset();
    Q_EMIT changed();
    if (step = co_await removeKeys("cached_bonuses"); !step) co_return step;
    if (step = co_await removeKeys("legal_documents", "legal_documents_hash", "legal_documents_synced_at"); !step) co_return step;
    if (step = co_await removeKeys("user_bonus_status"); !step) co_return step;
    m_cachedReferralRules.reset();
    Q_EMIT changed();
    if (step = co_await removeKeys("cached_referral_rules"); !step) co_return step;
    m_cachedSupportTickets.reset();
    Q_EMIT changed();
    if (step = co_await removeKeys("cached_support_tickets", "ticket_last_seen_at"); !step) co_return step;
    m_showServiceLogs = false;
    // The result is held back and not returned at once, so that changed() still announces the
    // hidden logs when the removal fails.
    step = co_await removeKeys("has_purchased_product", "show_service_logs");
    Q_EMIT changed();
    co_return step;
}

}  // namespace qm
