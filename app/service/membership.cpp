/*
 * Converts the account's membership and traffic between JSON and structs, and works out expiry
 * from the text as it was sent. Each fromJson() passes its readings through one Reading and
 * returns the first failure at the end instead of a half-read object. The time getters parse
 * expiredAt on every call and compare it with the current time, so their answers change without
 * any new data.
 */
#include "app/service/membership.h"

#include "app/service/model_json.h"
#include "common/iso_time.h"

namespace qm {

using model::str;

Result<TrafficUsage> TrafficUsage::fromJson(const Json& json) {
    TrafficUsage usage;
    if (!json.is_object()) return usage;
    model::Reading r;
    usage.monthBytes = r.take(model::readWhole(json, "month_bytes", 0));
    usage.capBytes = r.take(model::readWhole(json, "cap_bytes", 0));
    usage.showWarning = r.take(readBool(json, "show_warning", false));
    usage.overQuota = r.take(readBool(json, "over_quota", false));
    // A missing or non-array list leaves the countries empty without an error. Items are taken in
    // text form, so the number 7 becomes "7".
    if (const auto countries = json.find("allowed_countries"); countries != json.end() && countries->is_array()) {
        for (const auto& country : *countries) usage.allowedCountries << model::textForm(country);
    }
    usage.resetsAt = model::anyText(json, "resets_at");
    if (!r.ok()) return r.error();
    return usage;
}

Json TrafficUsage::toJson() const {
    return Json{{"month_bytes", monthBytes},     {"cap_bytes", capBytes},
                {"show_warning", showWarning},   {"over_quota", overQuota},
                {"allowed_countries", model::textList(allowedCountries)}, {"resets_at", str(resetsAt)}};
}

Result<Membership> Membership::fromJson(const Json& json) {
    model::Reading r;
    Membership membership;
    membership.id = model::anyText(json, "id");
    membership.status = r.take(readText(json, "status", QStringLiteral("inactive")));
    membership.expiredAt = model::anyText(json, "expired_at");
    membership.updatedAt = model::anyText(json, "updated_at");
    membership.paid = r.take(readBool(json, "paid", false));
    const auto usage = json.find("usage");
    // A missing "usage" is passed on as a null Json, which gives the defaults; a bad value inside
    // a present one fails the whole membership.
    membership.usage = r.take(TrafficUsage::fromJson(usage != json.end() ? *usage : Json()));
    if (!r.ok()) return r.error();
    return membership;
}

Json Membership::toJson() const {
    return Json{{"id", str(id)},   {"status", str(status)}, {"expired_at", str(expiredAt)},
                {"updated_at", str(updatedAt)}, {"paid", paid}, {"usage", usage.toJson()}};
}

bool Membership::isExpired() const { return isPastOrEmpty(expiredAt); }

// The status alone is not enough: a trial whose time has run out is no longer one.
bool Membership::isTrial() const { return status == QLatin1String("trial") && !isExpired(); }

std::int64_t Membership::expiryInstant() const { return parseIsoTimeOrNull(expiredAt).value_or(0); }

// Each getter gives the whole remaining time in its own unit, rounded down: with 90 minutes left
// they return 90, 1 and 0. The test for expiry keeps a past date from giving a negative number.
std::int64_t Membership::minutesLeft() const { return isExpired() ? 0 : (expiryInstant() - nowUtc()) / 60'000; }
std::int64_t Membership::hoursLeft() const { return isExpired() ? 0 : (expiryInstant() - nowUtc()) / 3'600'000; }
std::int64_t Membership::daysLeft() const { return isExpired() ? 0 : (expiryInstant() - nowUtc()) / 86'400'000; }

}  // namespace qm
