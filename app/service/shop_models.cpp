/*
 * Turns JSON into plans, bonuses and servers and back again. Each fromJson passes its checked
 * reads through one Reading and tests it once after the last field, so a caller gets a whole
 * struct or an error. The list readers sit on readObjects, which applies fromJson to each entry.
 * The toJson methods write the key names that fromJson reads.
 */
#include "app/service/shop_models.h"

#include "app/service/model_json.h"

namespace qm {
namespace {

using model::str;

template <typename T>
Result<QList<T>> readObjects(const Json& list) {
    QList<T> items;
    for (const auto& element : list) {
        // One bad entry fails the whole list: with an object, a number and an object, the error
        // comes back and the first item is dropped with it.
        if (!element.is_object()) return Error::other(QStringLiteral("a list entry should be an object"));
        auto item = T::fromJson(element);
        if (!item) return item.error();
        items.push_back(*item);
    }
    return items;
}

}  // namespace

Result<Plan> Plan::fromJson(const Json& json) {
    model::Reading r;
    Plan plan;
    // The id and the SKU are read without r.take(), so neither of them can make the plan fail.
    plan.id = model::anyText(json, "id");
    plan.name = r.take(readText(json, "name"));
    plan.price = r.take(readInt(json, "price", 0));
    plan.originalPrice = r.take(model::readOptionalWhole(json, "original_price"));
    plan.appleSku = model::optionalAnyText(json, "apple_sku");
    plan.period = r.take(readReal(json, "period", 0));
    plan.status = r.take(readText(json, "status", QStringLiteral("active")));
    plan.createdAt = r.take(model::readDate(json, "created_at"));
    plan.updatedAt = r.take(model::readDate(json, "updated_at"));
    if (!r.ok()) return r.error();
    return plan;
}

Json Plan::toJson() const {
    Json json{{"id", str(id)}, {"name", str(name)}, {"price", price},
              {"original_price", originalPrice ? Json(*originalPrice) : Json(nullptr)}};
    // An absent or empty SKU leaves its key out, while an absent original price is written as
    // null.
    if (appleSku && !appleSku->isEmpty()) json["apple_sku"] = str(*appleSku);
    json["period"] = period;
    json["status"] = str(status);
    json["created_at"] = model::isoText(createdAt);
    json["updated_at"] = model::isoText(updatedAt);
    return json;
}

Result<QList<Plan>> readPlanPage(const Json& data) {
    if (data.is_array()) return readObjects<Plan>(data);
    if (!data.is_object()) return QList<Plan>();
    // The total is only checked, not used: one that cannot be read fails the page before either
    // list is looked at.
    if (auto total = readOptionalInt(data, "total"); !total) return total.error();
    // The order decides when both keys are there: an empty "products" array is already an answer,
    // and "data" is then not read.
    for (const char* key : {"products", "data"}) {
        auto list = readOptionalArray(data, key);
        if (!list) return list.error();
        if (*list) return readObjects<Plan>(**list);
    }
    return QList<Plan>();
}

Result<Bonus> Bonus::fromJson(const Json& json) {
    model::Reading r;
    Bonus bonus;
    bonus.name = r.take(readText(json, "name"));
    bonus.days = r.take(readReal(json, "days", 0));
    bonus.available = r.take(readOptionalBool(json, "available"));
    bonus.claimed = r.take(readOptionalBool(json, "claimed"));
    bonus.reason = r.take(readOptionalText(json, "reason"));
    if (!r.ok()) return r.error();
    return bonus;
}

Json Bonus::toJson() const {
    Json json{{"name", str(name)}, {"days", days}};
    // Unset optionals leave their keys out, which keeps an unset flag distinct from one that is
    // false.
    if (available) json["available"] = *available;
    if (claimed) json["claimed"] = *claimed;
    if (reason) json["reason"] = str(*reason);
    return json;
}

Result<QList<Bonus>> readBonusList(const Json& data) {
    if (!data.is_array()) return QList<Bonus>();
    return readObjects<Bonus>(data);
}

Result<Server> Server::fromJson(const Json& json) {
    model::Reading r;
    Server server;
    server.id = r.take(readInt(json, "id", 0));
    server.zone = r.take(readText(json, "zone"));
    server.addr = r.take(readText(json, "addr"));
    server.city = r.take(readText(json, "city"));
    server.country = r.take(readText(json, "country"));
    server.status = r.take(readText(json, "status", QStringLiteral("active")));
    server.premium = r.take(readBool(json, "premium", false));
    server.createdAt = r.take(model::readDate(json, "created_at"));
    server.updatedAt = r.take(model::readDate(json, "updated_at"));
    if (!r.ok()) return r.error();
    return server;
}

Json Server::toJson() const {
    return Json{{"id", id},
                {"zone", str(zone)},
                {"addr", str(addr)},
                {"city", str(city)},
                {"country", str(country)},
                {"status", str(status)},
                {"premium", premium},
                {"created_at", model::isoText(createdAt)},
                {"updated_at", model::isoText(updatedAt)}};
}

Json serverEntry(const Json& server) {
    const QString city = model::anyText(server, "city");
    const QString country = model::anyText(server, "country");
    const QString zone = model::anyText(server, "zone");
    // Only a JSON true counts as premium: a missing key, the number 1 or the text "true" all give
    // false.
    const auto premium = server.find("premium");
    // City "Oslo" and country "Norway" give the name "Oslo, Norway"; the separator is added even
    // when both are empty. The server's own "id" is not carried over.
    return Json{{"id", str(zone)},
                {"country", str(country)},
                {"city", str(city)},
                {"zone", str(zone)},
                {"addr", str(model::anyText(server, "addr"))},
                {"premium", premium != server.end() && premium->is_boolean() && premium->get<bool>()},
                {"name", str(city + QStringLiteral(", ") + country)}};
}

}  // namespace qm
