#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm {

// This month's traffic of the account.
struct TrafficUsage {
    std::int64_t monthBytes = 0;
    std::int64_t capBytes = 0;
    bool showWarning = false;
    bool overQuota = false;
    QStringList allowedCountries;
    QString resetsAt;

    // Anything but an object reads as the defaults.
    static Result<TrafficUsage> fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const TrafficUsage&) const = default;
};

// The account's membership as GET "/member" sends it.
struct Membership {
    QString id;
    QString status = QStringLiteral("inactive");
    QString expiredAt;  // kept as sent; read by the getters
    QString updatedAt;
    bool paid = false;
    TrafficUsage usage;

    static Result<Membership> fromJson(const Json& json);
    Json toJson() const;

    bool isExpired() const;
    bool isTrial() const;
    // The expiry in ms; the epoch when there is none or it is not a date.
    std::int64_t expiryInstant() const;
    std::int64_t minutesLeft() const;
    std::int64_t hoursLeft() const;
    std::int64_t daysLeft() const;
};

}  // namespace qm
