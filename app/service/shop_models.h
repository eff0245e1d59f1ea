#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The shop's plans, the claimable bonuses and the VPN servers.
namespace qm {

struct Plan {
    QString id;
    QString name;
    std::int64_t price = 0;  // cents
    std::optional<std::int64_t> originalPrice;
    std::optional<QString> appleSku;
    double period = 0;  // days
    QString status = QStringLiteral("active");
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    static Result<Plan> fromJson(const Json& json);
    Json toJson() const;
};

// The plans of POST "/public/product": a list, or an object with "products" or "data".
Result<QList<Plan>> readPlanPage(const Json& data);

struct Bonus {
    QString name;
    double days = 0;
    std::optional<bool> available;
    std::optional<bool> claimed;
    std::optional<QString> reason;

    static Result<Bonus> fromJson(const Json& json);
    Json toJson() const;
};

// A list of objects; any other data reads as no bonuses.
Result<QList<Bonus>> readBonusList(const Json& data);

struct Server {
    std::int64_t id = 0;
    QString zone;
    QString addr;
    QString city;
    QString country;
    QString status = QStringLiteral("active");
    bool premium = false;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    static Result<Server> fromJson(const Json& json);
    Json toJson() const;
};

// What the server list shows of a server: its zone as "id" and "name" as "city, country".
Json serverEntry(const Json& server);

}  // namespace qm
