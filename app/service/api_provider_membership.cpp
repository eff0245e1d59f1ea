// The provider's membership with its usage, the engine configuration and the zone choice.
#include "app/service/api_provider.h"

#include "app/service/membership_api.h"
#include "app/service/model_json.h"
#include "app/service/service_result.h"
#include "app/service/settings_store.h"
#include "app/service/tunnel_control.h"
#include "common/iso_time.h"
#include "common/log.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using namespace service_result;

const Logger kLog(QStringLiteral("[ApiProvider] "));
// Applies only when a stored configuration can stand in; without one, fetchConfig waits for the
// startup to finish.
constexpr Millis kStartupWaitWithStoredConfig = 4s;
constexpr qint64 kConfigLifetimeMs = 86'400'000;


// The stored configuration is stale without a text or a saved time, or after 24 h.
bool isConfigStale(const std::optional<QString>& text, const std::optional<qint64>& savedAt, qint64 now) {
    if (!text || text->isEmpty() || !savedAt) return true;
    // The comparison is strict, so a configuration exactly 24 h old still counts as fresh.
    return now - *savedAt > kConfigLifetimeMs;
}

}  // namespace

QCoro::Task<> ApiProvider::refreshMembership() {
    Call<bool> call = [this]() -> QCoro::Task<Result<bool>> {
        // Without a token there is nothing to ask. Returning true leaves the membership untouched
        // and avoids the restore below.
        if (!m_service.token()) co_return true;
        auto fetching = alive(m_service.fetchMembership());
        const Json answer = co_await std::move(fetching);
        const qint64 code = codeOf(answer);
        if (code == 0 && dataOf(answer)) {
            if (auto applied = co_await applyMembership(*dataOf(answer)); !applied) co_return applied.error();
            co_return true;
        }
        // Only the service's own verdict takes the membership away; a failure to reach it keeps it.
        if (!isServiceVerdict(code)) co_return Error::network(messageOf(answer));
        // Memory, profile and stored copy are cleared together. If the stored copy stayed, the
        // next failed refresh would bring the membership back through restoreMembershipFromCache.
        m_membership.reset();
        m_membershipExpiry.reset();
        m_usage = TrafficUsage();
        patchUser(Json{{"is_membership", false}, {"expired_at", ""}});
        if (m_settings) {
            auto clearing = alive(m_settings->clearMembership());
            co_await std::move(clearing);
        }
        co_return true;
    };
    const auto result = co_await withLoading<bool>(std::move(call), nullptr, [this](bool loading) { setMembershipLoading(loading); }, false);
    // Covers an unreachable service as well as an answer applyMembership could not read.
    if (!result.success) restoreMembershipFromCache();
}

// Returns the over-quota flag from before the update, so that applyMembership can tell a change
// from a lasting state. No map resets the usage; a map that cannot be read keeps the old one.
bool ApiProvider::updateUsage(const std::optional<Json>& usageMap) {
    const bool wasOverQuota = m_usage.overQuota;
    if (!usageMap) {
        m_usage = TrafficUsage();
        return wasOverQuota;
    }
    if (auto usage = TrafficUsage::fromJson(*usageMap)) m_usage = *usage;
    return wasOverQuota;
}

QCoro::Task<Result<void>> ApiProvider::applyMembership(Json data) {
    const auto status = readOptionalText(data, "status");
    if (!status) co_return status.error();
    const QString expiredAt = model::anyText(data, "expired_at");
    const auto usage = data.find("usage");
    // The usage goes first, because the membership built below embeds m_usage.
    const bool wasOverQuota = updateUsage(usage != data.end() && usage->is_object() ? std::optional<Json>(*usage) : std::nullopt);
    // Without a status only the usage is updated, and the membership held so far stays.
    if (*status) {
        const auto paid = data.find("paid");
        m_membership = Json{{"id", data.value("id", Json(nullptr))},
                            {"status", model::str(**status)},
                            {"expired_at", model::str(expiredAt)},
                            {"created_at", data.value("created_at", Json(nullptr))},
                            {"updated_at", model::str(model::anyText(data, "updated_at"))},
                            {"paid", paid != data.end() && paid->is_boolean() && paid->get<bool>()},
                            {"usage", m_usage.toJson()}};
        if (expiredAt.isEmpty()) {
            m_membershipExpiry.reset();
        } else {
            const auto expiry = parseIso8601(expiredAt);
            // Returning here comes before the profile and the stored copy are changed, so
            // refreshMembership can still restore the last good copy.
            if (!expiry) co_return Error::format(QStringLiteral("\"expired_at\" is not a date: ") + expiredAt);
            m_membershipExpiry = expiry;
        }
        patchUser(Json{{"is_membership", **status == QLatin1String("active")}, {"expired_at", model::str(expiredAt)}});
        if (m_settings) {
            auto saving = alive(m_settings->saveMembership(*m_membership));
            co_await std::move(saving);
        }
    }
    // Only the step from within quota to over quota acts; later refreshes that are still over
    // quota do not fetch again.
    if (!wasOverQuota && m_usage.overQuota) {
        const TunnelStatus tunnel = m_tlx ? m_tlx->status() : TunnelStatus::unknown;
        if (isTunnelUp(tunnel)) {
            kLog.info(QStringLiteral("over-quota config refresh skipped: tunnel is ") + tunnelStatusText(tunnel));
            // The fetch is put off, not dropped: getConfig sees this mark and fetches once the
            // tunnel is no longer up.
            m_configStale = true;
        } else {
            detach(refreshConfig(), "over-quota config refresh");
        }
    }
    co_return Result<void>();
}

void ApiProvider::restoreMembershipFromCache() {
    if (!m_settings || !m_settings->cachedMembership()) return;
    Json copy = *m_settings->cachedMembership();
    const auto expiredAt = m_settings->membershipExpiredAt();
    // The expiry stored on its own takes precedence over the one inside the copy.
    if (expiredAt && !expiredAt->isEmpty()) copy["expired_at"] = model::str(*expiredAt);
    m_membership = copy;
    const auto usage = copy.find("usage");
    updateUsage(usage != copy.end() && usage->is_object() ? std::optional<Json>(*usage) : std::nullopt);
    if (!expiredAt || expiredAt->isEmpty()) return;
    const auto expiry = parseIso8601(*expiredAt);
    if (!expiry) return;
    const bool running = nowUtc() < *expiry;
    if (running) m_membershipExpiry = expiry;
    // A stored status can outlive its term, so "active" counts only while the expiry lies ahead:
    // active with yesterday's date gives is_membership false.
    patchUser(Json{{"is_membership", copy.value("status", Json()) == "active" && running}, {"expired_at", model::str(*expiredAt)}});
}

QCoro::Task<std::optional<QString>> ApiProvider::getConfig() {
    const auto stored = m_settings ? m_settings->encodedConfig() : std::nullopt;
    const bool tunnelUp = m_tlx && isTunnelUp(m_tlx->status());
    // A copy that is missing, empty or too old is fetched even with the tunnel up, whereas one
    // merely marked stale waits until the tunnel is down.
    const bool needsFetch = !m_settings || isConfigStale(stored, m_settings->configSavedAt(), nowUtc()) || (m_configStale && !tunnelUp);
    if (stored && !stored->isEmpty() && !needsFetch) co_return stored;
    const auto fetched = co_await fetchConfig();
    if (fetched && !fetched->isEmpty()) co_return fetched;
    // An outdated configuration is better than none: if the fetch fails, a copy 30 h old is still
    // returned.
    if (stored && !stored->isEmpty()) co_return stored;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ApiProvider::fetchConfig(bool force, bool persist) {
    if (!m_service.token()) co_return std::nullopt;
    if (!m_transport.hasEndpoint()) {
        auto startup = m_service.ensureStarted(true);
        const auto stored = m_settings ? m_settings->encodedConfig() : std::nullopt;
        // With a stored text to fall back on, the wait is cut at 4 s and nullopt makes getConfig
        // return that text. A forced or non-persisting fetch waits for the whole startup.
        if (stored && !stored->isEmpty() && persist && !force) {
            auto waiting = alive(waitAtMost(std::move(startup), kStartupWaitWithStoredConfig));
            if (!co_await std::move(waiting)) co_return std::nullopt;
            // A startup that ends in time may still have found no endpoint.
            if (!m_transport.hasEndpoint()) co_return std::nullopt;
        } else {
            auto starting = alive(std::move(startup));
            co_await std::move(starting);
        }
    }
    // Set after any startup wait, so the request carries the token held now.
    m_transport.setAuthToken(m_service.token());
    m_transport.setRoomId();
    auto fetching = alive(MembershipApi(m_transport).config());
    auto answer = co_await std::move(fetching);
    if (!answer) {
        kLog.warning(QStringLiteral("Error fetching config: ") + answer.error().message);
        co_return std::nullopt;
    }
    // An empty text counts as a failure, which keeps it from overwriting a usable stored
    // configuration.
    if (answer->code != 0 || !answer->data || answer->data->isEmpty()) co_return std::nullopt;
    const QString text = *answer->data;
    if (persist && m_settings) {
        auto saving = alive(m_settings->saveConfig(text));
        co_await std::move(saving);
        // Cleared only once the text is saved, because getConfig answers from the store and would
        // otherwise treat the old text as current.
        m_configStale = false;
    }
    patchUser(Json{{"encoded_config", model::str(text)}});
    notify();
    co_return text;
}

QCoro::Task<std::optional<QString>> ApiProvider::refreshConfig() { return fetchConfig(true, true); }

QCoro::Task<> ApiProvider::saveConfig(QString text) {
    if (m_settings) {
        auto saving = alive(m_settings->saveConfig(text));
        co_await std::move(saving);
    }
    patchUser(Json{{"encoded_config", model::str(text)}});
    notify();
}

void ApiProvider::selectZone(const QString& zone) {
    const auto chooseAuto = [this] {
        m_isAutoZone = true;
        m_selectedZoneLabel = QStringLiteral("Auto");
        // std::nullopt stands for the automatic choice. The save is detached, so the label changes
        // without waiting for it.
        if (m_settings) detach(m_settings->saveSelectedZone(std::nullopt), "saveSelectedZone");
    };
    const QString suffix = QStringLiteral("_Auto");
    // "JP_Auto" becomes "JP", so the restriction check and the saved zone use the bare country.
    const QString country = zone.endsWith(suffix) && zone.size() >= suffix.size() ? QString(zone).remove(suffix) : zone;
    // A country closed by the quota falls back to automatic instead of being refused: over quota
    // with only "US" allowed, choosing "JP" selects Auto.
    if (zone == QLatin1String("Smart") || isCountryRestricted(country)) {
        chooseAuto();
    } else {
        m_isAutoZone = false;
        m_selectedZoneLabel = country;
        if (m_settings) detach(m_settings->saveSelectedZone(country), "saveSelectedZone");
    }
    notify();
}

bool ApiProvider::isCountryRestricted(const QString& code) const {
    // An empty list of allowed countries means no restriction, not that every country is closed.
    return m_usage.overQuota && !code.isEmpty() && !m_usage.allowedCountries.isEmpty() && !m_usage.allowedCountries.contains(code);
}

}  // namespace qm
