/*
 * Keeps the account's state in memory and derives from it what the screens read. The service's
 * listeners deliver the user, devices and orders, while the settings store, once attached,
 * supplies the zone and a cached membership; these paths store the value first and then emit
 * changed(). Most readings check the JSON's types and fall back to a default, so an incomplete
 * answer still gives a usable value. After dispose() neither the listeners nor the store alter the
 * state.
 */
#include "app/service/api_provider.h"

#include "app/service/device_descriptor.h"
#include "app/service/model_json.h"
#include "app/service/settings_store.h"
#include "common/iso_time.h"

#include <cmath>

namespace qm {
namespace {

// Gives nothing for a missing object, a value that is not an object, an absent key or a value that
// is not a string. A number is thus treated as absent, which lets callers chain fallbacks.
std::optional<QString> textOf(const std::optional<Json>& object, const char* key) {
    if (!object || !object->is_object()) return std::nullopt;
    const auto value = object->find(key);
    if (value == object->end() || !value->is_string()) return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// The first instant of the current month in UTC.
qint64 monthStart() {
    const QString now = formatIsoUtc(nowUtc());
    // The first seven characters are year and month (YYYY-MM), to which the first day at midnight
    // is added. The result is dereferenced unchecked, so this relies on formatIsoUtc beginning
    // that way.
    return *parseIso8601(now.left(7) + QStringLiteral("-01T00:00:00Z"));
}

}  // namespace

ApiProvider::ApiProvider(ApiService& service, ApiTransport& transport, QObject* parent)
    : QObject(parent), m_service(service), m_transport(transport) {
    // The service may call a listener after this object is gone or disposed, so each one holds a
    // QPointer and checks both before touching a member.
    m_service.addUserListener([self = QPointer(this)](const std::optional<Json>& user) {
        if (self && !self->m_disposed) self->takeUser(user);
    });
    m_service.addDeviceListener([self = QPointer(this)](const std::vector<Json>& devices) {
        if (!self || self->m_disposed) return;
        self->m_devices = Json(devices);
        self->notify();
    });
    m_service.addOrderListener([self = QPointer(this)](const std::vector<Json>& orders) {
        if (!self || self->m_disposed) return;
        self->m_orders = Json(orders);
        self->notify();
    });
    // A session that exists before the provider does is read directly here instead of waiting for
    // a listener call.
    if (m_service.isSignedIn()) {
        m_currentUser = m_service.currentUser();
        m_walletBalance = model::readWhole(*m_currentUser, "balance", 0).value_or(0);
    }
}

void ApiProvider::takeUser(const std::optional<Json>& user) {
    m_currentUser = user;
    if (user && user->is_object()) {
        const auto balance = user->find("balance");
        // Only an integer counts as a balance: a missing one, a text or 12.5 gives 0.
        m_walletBalance = balance != user->end() && balance->is_number_integer() ? balance->get<qint64>() : 0;
    }
    notify();
}

// Overwrites or adds just the given keys and passes the same patch to the service, so that both
// copies of the user agree. Without a user neither is touched.
void ApiProvider::patchUser(const Json& fields) {
    if (!m_currentUser) return;
    for (const auto& [key, value] : fields.items()) (*m_currentUser)[key] = value;
    m_service.patchCurrentUser(fields);
}

// Until attachSettings has stored the descriptor, each call builds a new one.
Json ApiProvider::descriptor() const { return m_deviceInfo ? *m_deviceInfo : deviceDescriptor(); }

void ApiProvider::installDescriptor() { m_service.setDeviceInfo(descriptor()); }

void ApiProvider::attachSettings(SettingsStore* store) {
    // Assigned before the steps below because applyZoneSelection reads it; that call comes last,
    // and its changed() lets the screens see everything set here.
    m_settings = store;
    connect(store, &SettingsStore::changed, this, &ApiProvider::onSettingsChanged);
    // Asked of the system once; every account body of this run carries it.
    m_deviceInfo = deviceDescriptor();
    m_service.setDeviceInfo(m_deviceInfo);
    restoreMembershipFromCache();
    applyZoneSelection();
}

// No store, no stored zone and an empty one all mean automatic choice.
void ApiProvider::applyZoneSelection() {
    const auto zone = m_settings ? m_settings->selectedZone() : std::nullopt;
    if (zone && !zone->isEmpty()) {
        m_selectedZoneLabel = *zone;
        m_isAutoZone = false;
    } else {
        m_isAutoZone = true;
        m_selectedZoneLabel = QStringLiteral("Auto");
    }
    notify();
}

void ApiProvider::onSettingsChanged() {
    if (m_disposed) return;
    // The cache only fills a gap: a membership already held is not replaced when the settings
    // change.
    if (!m_membership && m_settings && m_settings->hasCachedMembership()) restoreMembershipFromCache();
    applyZoneSelection();
}

// Puts the account's fields back to their initial values from the class, which are not all zero
// (tier 1, offset 50, filter "all"). The zone, device descriptor, legal documents and short
// domains stay. It emits nothing itself, so a caller that wants the screens to follow must see to
// that.
void ApiProvider::resetState() {
    m_currentUser.reset();
    m_devices = Json::array();
    m_orders = Json::array();
    m_orderStatusFilter = QStringLiteral("all");
    m_walletBalance = 0;
    // Everything of the account goes, also what the next account would otherwise inherit.
    m_heldBalance = 0;
    m_availableBalance = 0;
    m_walletId.clear();
    m_walletTransactions = Json::array();
    m_cachedReferralCode.clear();
    m_totalReferrals = 0;
    m_activeReferrals = 0;
    m_totalEarned = 0;
    m_pendingRewards = 0;
    m_currentTier.clear();
    m_nextTier.clear();
    m_referralsToNextTier = 0;
    m_conversionRate = 0;
    m_referralEntries = Json::array();
    m_downlineData = Json::object();
    m_commissionStats = Json::object();
    m_commissionHistory = Json::array();
    m_referralTier = 1;
    m_deviceLimit.reset();
    m_bonusListTaken = false;
    m_referralRewards = Json::array();
    m_commissionRates.clear();
    m_referralStatsText.clear();
    m_payoutRules = Json::object();
    m_serverCountOffset = 50;
    m_products = Json::array();
    m_membership.reset();
    m_membershipExpiry.reset();
    m_usage = TrafficUsage();
    m_bonuses = Json::array();
    m_notices.clear();
    m_unreadNoticeCount = 0;
    m_isLoadingNotices = false;
    m_servers = Json::array();
    m_isLoading = false;
    m_errorMessage.reset();
}

void ApiProvider::dispose() {
    // The service's listeners stay registered, so this flag is what silences them; the store's
    // connection can simply be cut.
    m_disposed = true;
    if (m_settings) disconnect(m_settings, nullptr, this, nullptr);
}

void ApiProvider::setLoading(bool loading) {
    m_isLoading = loading;
    // Starting clears the previous error, while finishing leaves the one the call may have set.
    // setLoadingKeepError keeps it in both cases.
    if (loading) m_errorMessage.reset();
    notify();
}

void ApiProvider::setLoadingKeepError(bool loading) {
    m_isLoading = loading;
    notify();
}

void ApiProvider::setMembershipLoading(bool loading) {
    m_isLoadingMembership = loading;
    notify();
}

void ApiProvider::setZoneLabel(const QString& label) {
    m_selectedZoneLabel = label;
    notify();
}

void ApiProvider::setOrderStatusFilter(const QString& filter) {
    m_orderStatusFilter = filter;
    notify();
}

bool ApiProvider::isAuthenticated() const { return m_service.isSignedIn(); }

bool ApiProvider::isGuest() const {
    // Asks the service's user, not the copy held here; a missing status compares unequal and gives
    // false.
    return textOf(m_service.currentUser(), "status") == QStringLiteral("guest");
}

bool ApiProvider::hasRestoredSession() const { return m_service.sessionRestored() && m_service.isSignedIn(); }

bool ApiProvider::isEndpointUnavailable() const { return m_transport.isEndpointUnavailable(); }

QString ApiProvider::userId() const {
    if (!m_currentUser) return {};
    // The uuid is preferred and id is the fallback; with neither the result is empty.
    for (const char* key : {"uuid", "id"}) {
        if (const auto value = model::optionalAnyText(*m_currentUser, key)) return *value;
    }
    return {};
}

QString ApiProvider::displayName() const {
    if (const auto name = textOf(m_currentUser, "name")) return *name;
    if (const auto name = textOf(m_currentUser, "username")) return *name;
    // Only the part before the '@' is shown.
    if (const auto mail = textOf(m_currentUser, "email")) return mail->section(QLatin1Char('@'), 0, 0);
    return QStringLiteral("User");
}

std::optional<QString> ApiProvider::username() const { return textOf(m_currentUser, "username"); }

bool ApiProvider::hasUsername() const { return !username().value_or(QString()).isEmpty(); }

std::optional<QString> ApiProvider::email() const {
    // An account with a username reports no email, even if its record has one; an empty username
    // counts as none.
    if (hasUsername()) return std::nullopt;
    return textOf(m_currentUser, "email");
}

std::optional<QString> ApiProvider::registrationDate() const {
    if (const auto date = textOf(m_currentUser, "registration_date")) return date;
    return textOf(m_currentUser, "created_at");
}

bool ApiProvider::isMember() const {
    if (!m_currentUser) return false;
    const auto member = m_currentUser->find("is_membership");
    // Only a JSON true makes a member; 1 or "true" does not.
    return member != m_currentUser->end() && member->is_boolean() && member->get<bool>();
}

std::optional<QString> ApiProvider::membershipExpiryText() const {
    if (m_currentUser) {
        // The user record's own expiry goes before the one kept with the membership.
        if (const auto expiry = model::optionalAnyText(*m_currentUser, "expired_at")) return expiry;
    }
    if (m_membershipExpiry) return formatIsoUtc(*m_membershipExpiry);
    return std::nullopt;
}

bool ApiProvider::isMembershipExpired() const { return isPastOrEmpty(membershipExpiryText().value_or(QString())); }

// Without a store there is nothing to prove a membership, so it counts as expired.
bool ApiProvider::isStoredMembershipExpired() const { return !m_settings || m_settings->isMembershipExpired(); }

bool ApiProvider::showsOrder(const Json& order) const {
    if (m_orderStatusFilter == QLatin1String("all")) return true;
    // An order without a status yields null here, which equals no filter text, so it shows only
    // under "all".
    return order.is_object() && order.value("status", Json()) == m_orderStatusFilter.toStdString();
}

QString ApiProvider::referralCode() const {
    if (!m_cachedReferralCode.isEmpty()) return m_cachedReferralCode;
    if (m_currentUser) {
        if (const auto code = model::optionalAnyText(*m_currentUser, "referral_code")) return *code;
    }
    // The dots stand in while loading, so that a code still on its way differs from having none.
    return m_isLoading ? QStringLiteral("...") : QString();
}

std::optional<qint64> ApiProvider::firstCommissionPercent() const {
    if (m_commissionRates.isEmpty()) return std::nullopt;
    // Rates are fractions: 0.15 gives 15. Rounding matters because 0.29 * 100 is slightly below 29
    // in floating point.
    return wholeNumber(Json(m_commissionRates.front() * 100), Rounding::Nearest);
}

// Keys are positions in the "downline" array, from 0: levels of two and one members give {0: 2, 1:
// 1}. A level that is not an array counts 0, and without the array the map is empty.
std::map<int, int> ApiProvider::downlineCountsByLevel() const {
    std::map<int, int> counts;
    const auto levels = m_downlineData.find("downline");
    if (levels == m_downlineData.end() || !levels->is_array()) return counts;
    for (std::size_t level = 0; level < levels->size(); ++level) {
        const Json& entries = (*levels)[level];
        counts[int(level)] = entries.is_array() ? int(entries.size()) : 0;
    }
    return counts;
}

std::map<int, int> ApiProvider::downlineThisMonthByLevel() const {
    std::map<int, int> counts;
    const auto levels = m_downlineData.find("downline");
    if (levels == m_downlineData.end() || !levels->is_array()) return counts;
    // Taken once, so that all levels are measured against the same month.
    const qint64 since = monthStart();
    for (std::size_t level = 0; level < levels->size(); ++level) {
        const Json& entries = (*levels)[level];
        int count = 0;
        // Walked where it stands: a level holds thousands of members.
        if (entries.is_array()) {
            for (const auto& entry : entries) {
                const auto created = textOf(entry, "created_at");
                const auto time = created ? parseIso8601(*created) : std::nullopt;
                // Members whose creation time is missing or unreadable are left out here, though
                // downlineCountsByLevel counts them. The month's first instant itself is included.
                if (time && *time >= since) ++count;
            }
        }
        counts[int(level)] = count;
    }
    return counts;
}

bool ApiProvider::isAdmin() const { return textOf(m_currentUser, "role") == QStringLiteral("admin"); }

}  // namespace qm
