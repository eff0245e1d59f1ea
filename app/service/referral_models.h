#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// The referral programme: the user's code, the downline and the commissions (cents).
namespace qm {

// Every key is required; the first one missing fails as "API missing required field: ".
struct ReferralCode {
    std::int64_t id = 0;
    QString code;
    std::int64_t tier = 0;
    std::int64_t totalCount = 0;
    std::int64_t totalCommission = 0;
    QString status;
    std::int64_t createdAt = 0;

    static Result<ReferralCode> fromJson(const Json& json);
    Json toJson() const;
};

struct Referral {
    std::int64_t id = 0;
    QString code;
    QString userId;
    std::optional<QString> referrerId;
    std::int64_t count = 0;
    std::int64_t commission = 0;
    QString status = QStringLiteral("active");
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    static Result<Referral> fromJson(const Json& json);
    Json toJson() const;
};

// The invited accounts level by level.
struct Downline {
    QList<QList<Referral>> levels;
    std::int64_t levelCount = 0;

    static Result<Downline> fromJson(const Json& json);
    Json toJson() const;
};

// {"depth"} when a depth is given, else {}.
Json downlineRequest(std::optional<std::int64_t> depth);

struct Commission {
    std::int64_t id = 0;
    std::int64_t affId = 0;
    std::int64_t srcId = 0;
    std::int64_t amount = 0;
    std::int64_t distance = 0;
    std::int64_t createdAt = 0;

    static Result<Commission> fromJson(const Json& json);
    Json toJson() const;
};

struct CommissionPage {
    QList<Commission> commissions;
    std::int64_t total = 0;

    static Result<CommissionPage> fromJson(const Json& json);
    Json toJson() const;
};

struct CommissionStats {
    std::int64_t totalEarned = 0;
    std::int64_t thisMonth = 0;
    std::int64_t totalCount = 0;
    std::int64_t totalCommission = 0;
    QList<std::pair<std::int64_t, std::int64_t>> byDistance;  // distance, amount

    static Result<CommissionStats> fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace qm
