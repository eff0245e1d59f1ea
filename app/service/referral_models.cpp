/*
 * Turns referral JSON into value types and back: the user's code, the downline as a list of
 * levels, commissions with a total, and sums by distance. Each fromJson() gathers its fields in a
 * model::Reading and checks it once at the end, so a caller gets a whole value or an error;
 * toJson() writes the same key names. readList() and writeList() extend this to arrays of such
 * types.
 */
#include "app/service/referral_models.h"

#include "app/service/model_json.h"

namespace qm {
namespace {

using model::str;

// One bad element fails the whole list, so a caller never gets a list with entries silently
// missing. Elements are checked to be objects before T::fromJson() sees them.
template <typename T>
Result<QList<T>> readList(const Json& json, const char* key) {
    // Two layers are unwrapped: the Result tells whether reading failed, the value inside it
    // whether there was a list. No list gives an empty one, not an error.
    auto list = readOptionalArray(json, key);
    if (!list) return list.error();
    QList<T> items;
    if (!*list) return items;
    for (const auto& element : **list) {
        if (!element.is_object()) return Error::other(QStringLiteral("an entry of \"%1\" should be an object").arg(QLatin1String(key)));
        auto item = T::fromJson(element);
        if (!item) return item.error();
        items.push_back(*item);
    }
    return items;
}

template <typename T>
Json writeList(const QList<T>& items) {
    // Starts as an array so that an empty list is written as [] and not null.
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item.toJson());
    return list;
}

}  // namespace

Result<ReferralCode> ReferralCode::fromJson(const Json& json) {
    // Runs before any field is read, so that the error names the key: "tier": null gives "API
    // missing required field: tier". When several are missing, the first in this order is named.
    for (const char* key : {"id", "code", "tier", "total_count", "total_commission", "status", "created_at"}) {
        const auto value = json.find(key);
        if (value == json.end() || value->is_null()) return Error::other(QStringLiteral("API missing required field: ") + QLatin1String(key));
    }
    model::Reading r;
    ReferralCode code;
    code.id = r.take(readInt(json, "id"));
    code.code = r.take(readText(json, "code"));
    code.tier = r.take(readInt(json, "tier"));
    code.totalCount = r.take(readInt(json, "total_count"));
    code.totalCommission = r.take(readInt(json, "total_commission"));
    code.status = r.take(readText(json, "status"));
    // Read only for its check: the text is thrown away, but a value that readText() refuses still
    // fails the whole code, whatever readDate() makes of it.
    r.take(readText(json, "created_at"));
    code.createdAt = r.take(model::readDate(json, "created_at"));
    if (!r.ok()) return r.error();
    return code;
}

Json ReferralCode::toJson() const {
    return Json{{"id", id},
                {"code", str(code)},
                {"tier", tier},
                {"total_count", totalCount},
                {"total_commission", totalCommission},
                {"status", str(status)},
                {"created_at", model::isoText(createdAt)}};
}

Result<Referral> Referral::fromJson(const Json& json) {
    model::Reading r;
    Referral referral;
    referral.id = r.take(readInt(json, "id", 0));
    referral.code = r.take(readText(json, "code"));
    // The two user ids are read without r.take(), so neither can make the entry fail.
    referral.userId = model::anyText(json, "user_id");
    referral.referrerId = model::optionalAnyText(json, "referrer_id");
    referral.count = r.take(readInt(json, "count", 0));
    referral.commission = r.take(readInt(json, "commission", 0));
    referral.status = r.take(readText(json, "status", QStringLiteral("active")));
    referral.createdAt = r.take(model::readDate(json, "created_at"));
    referral.updatedAt = r.take(model::readDate(json, "updated_at"));
    if (!r.ok()) return r.error();
    return referral;
}

Json Referral::toJson() const {
    Json json{{"id", id}, {"code", str(code)}, {"user_id", str(userId)}};
    // Without a referrer the key is left out, not written as null.
    if (referrerId) json["referrer_id"] = str(*referrerId);
    json["count"] = count;
    json["commission"] = commission;
    json["status"] = str(status);
    json["created_at"] = model::isoText(createdAt);
    json["updated_at"] = model::isoText(updatedAt);
    return json;
}

Result<Downline> Downline::fromJson(const Json& json) {
    model::Reading r;
    Downline downline;
    // The service's own figure, not derived from the lists below, so it may differ from
    // levels.size().
    downline.levelCount = r.take(readInt(json, "levels", 0));
    if (const auto levels = r.take(readOptionalArray(json, "downline"))) {
        for (const auto& level : *levels) {
            // A null level becomes an empty one and is not skipped, since the position tells the
            // level: [[a], null, [b]] keeps b at index 2.
            if (level.is_null()) {
                downline.levels.push_back({});
                continue;
            }
            // readList() looks a list up by key, so the bare array is wrapped in an object first.
            // Its error messages therefore speak of "level".
            downline.levels.push_back(r.take(readList<Referral>(Json{{"level", level}}, "level")));
        }
    }
    if (!r.ok()) return r.error();
    return downline;
}

Json Downline::toJson() const {
    Json levelsJson = Json::array();
    for (const auto& level : levels) levelsJson.push_back(writeList(level));
    // Moved in: a team may hold thousands of members.
    return Json{{"levels", levelCount}, {"downline", std::move(levelsJson)}};
}

Json downlineRequest(std::optional<std::int64_t> depth) {
    Json body = Json::object();
    // A depth of 2 gives {"depth": 2}; no depth gives {}, leaving the choice to the service.
    if (depth) body["depth"] = *depth;
    return body;
}

Result<Commission> Commission::fromJson(const Json& json) {
    model::Reading r;
    Commission commission;
    commission.id = r.take(readInt(json, "id", 0));
    commission.affId = r.take(readInt(json, "aff_id", 0));
    commission.srcId = r.take(readInt(json, "src_id", 0));
    commission.amount = r.take(readInt(json, "amount", 0));
    commission.distance = r.take(readInt(json, "distance", 0));
    commission.createdAt = r.take(model::readDate(json, "created_at"));
    if (!r.ok()) return r.error();
    return commission;
}

Json Commission::toJson() const {
    return Json{{"id", id},         {"aff_id", affId},       {"src_id", srcId},
                {"amount", amount}, {"distance", distance}, {"created_at", model::isoText(createdAt)}};
}

Result<CommissionPage> CommissionPage::fromJson(const Json& json) {
    model::Reading r;
    CommissionPage page;
    page.commissions = r.take(readList<Commission>(json, "commissions"));
    // Read from its own field and not compared with the list: a total of 134 may come with 20
    // commissions.
    page.total = r.take(readInt(json, "total", 0));
    if (!r.ok()) return r.error();
    return page;
}

Json CommissionPage::toJson() const { return Json{{"total", total}, {"commissions", writeList(commissions)}}; }

Result<CommissionStats> CommissionStats::fromJson(const Json& json) {
    model::Reading r;
    CommissionStats stats;
    stats.totalEarned = r.take(readInt(json, "total_earned", 0));
    stats.thisMonth = r.take(readInt(json, "this_month", 0));
    stats.totalCount = r.take(readInt(json, "total_count", 0));
    stats.totalCommission = r.take(readInt(json, "total_commission", 0));
    if (const auto byDistance = r.take(readOptionalObject(json, "by_distance"))) {
        // JSON keys are text, so each distance is parsed back into a number: {"1": 500, "2": 120}
        // gives the pairs (1, 500) and (2, 120).
        for (const auto& [key, value] : byDistance->items()) {
            bool ok = false;
            const qlonglong distance = QString::fromStdString(key).toLongLong(&ok);
            if (!ok) {
                // A key that is no whole number, or is too large for 64 bits, ends the loop; the
                // failure kept in `r` then makes the check below return an error, and the pairs
                // read so far are dropped.
                r.fail(Error::format(QStringLiteral("\"by_distance\" key is not a number: ") + QString::fromStdString(key)));
                break;
            }
            stats.byDistance.push_back({distance, r.take(readInt(*byDistance, key, 0))});
        }
    }
    if (!r.ok()) return r.error();
    return stats;
}

Json CommissionStats::toJson() const {
    Json byDistanceJson = Json::object();
    // The reverse of the parsing in fromJson(). Keys "1" and "01" both read as distance 1 and give
    // two pairs, but here they share the key "1", which ends up with the later amount.
    for (const auto& [distance, amount] : byDistance) byDistanceJson[std::to_string(distance)] = amount;
    return Json{{"total_earned", totalEarned},
                {"this_month", thisMonth},
                {"total_count", totalCount},
                {"total_commission", totalCommission},
                {"by_distance", byDistanceJson}};
}

}  // namespace qm
