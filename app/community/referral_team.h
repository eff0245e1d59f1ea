#pragma once

// How the network and earnings tabs read the service's downline, statistics and commission
// history; their texts are in referral_team_texts.

#include "common/json.h"

#include <QString>

#include <vector>

namespace qm {

// A referred member as the network tab ranks it; its distance comes from its level, not
// from the service's map.
struct TeamMember {
    qint64 distance = 1;
    qint64 count = 0;
    qint64 commissionCents = 0;
};

// Every level of "downline" flattened, ranked by commission (highest first, equal ones
// in the order received), the first `limit` kept.
std::vector<TeamMember> topTeamMembers(const Json& downlineData, std::size_t limit = 10);

inline constexpr char kPeriodMonth[] = "month";
inline constexpr char kPeriodYear[] = "year";

// "this_month" for the month, else "total_earned"; cents.
qint64 earningsAmount(const Json& commissionStats, const QString& period);

struct CommissionRecord {
    qint64 distance = 1;
    qint64 amountCents = 0;
    QString createdAt;
};

// The first `limit` records in the order received.
std::vector<CommissionRecord> firstCommissionRecords(const Json& history, std::size_t limit = 10);

}  // namespace qm
