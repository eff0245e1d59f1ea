#include "app/community/referral_team.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Reads any JSON value as the downline, the commission statistics and the commission
// history the referral page shows: none may crash; the members kept are at most ten, ranked
// by commission, each at a distance of at least 1; at most ten records are kept.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed) return 0;
    const auto members = qm::topTeamMembers(*parsed);
    if (members.size() > 10) std::abort();
    const auto ranked = [](const qm::TeamMember& a, const qm::TeamMember& b) { return a.commissionCents > b.commissionCents; };
    if (!std::is_sorted(members.begin(), members.end(), ranked)) std::abort();
    if (std::any_of(members.begin(), members.end(), [](const qm::TeamMember& m) { return m.distance < 1; })) std::abort();
    (void)qm::earningsAmount(*parsed, QString::fromLatin1(qm::kPeriodMonth));
    (void)qm::earningsAmount(*parsed, QString::fromLatin1(qm::kPeriodYear));
    if (qm::firstCommissionRecords(*parsed).size() > 10) std::abort();
    return 0;
}
