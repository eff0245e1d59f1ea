/*
 * Gives an account fixed wallet figures plus orders and transactions dated back from the current
 * clock.
 */
#include "tests/fakes/service/demo_backend.h"

#include "common/clock.h"
#include "common/iso_time.h"

namespace qm::test {

// The balance and held sum are overwritten but the lists are appended to, so a second call
// duplicates the rows without raising the balance.
void DemoBackend::addSampleWallet(Account& account) {
    constexpr std::int64_t kHourMs = 3'600'000;
    const auto at = [](std::int64_t agoMs) {
        return formatIsoUtc(Clock::instance().nowUtcMs() - agoMs).toStdString();
    };
    // Equals the two credits below, 60000 + 2500, so keep them in step. The held part is included
    // in it.
    account.balance = 62'500;
    account.held = 2'500;
    const std::pair<const char*, std::int64_t> orders[] = {{"completed", 30 * 24}, {"pending", 2}, {"refunded", 9 * 24}};
    int plan = 1;
    for (const auto& [status, hoursAgo] : orders) {
        account.orders.push_back({{"id", newId("o").toStdString()}, {"product_id", std::to_string(plan)}, {"amount", 1},
                                  {"status", status}, {"created_at", at(hoursAgo * kHourMs)}});
        // Cycles the product ids 1, 2, 3 and back to 1, giving each sample order a different plan.
        plan = plan % 3 + 1;
    }
    account.transactions.push_back({{"id", m_nextId++}, {"type", "credit"}, {"reason", "commission"}, {"amount", 60'000},
                                    {"reference", "order:o1"}, {"created_at", at(20 * 24 * kHourMs)}});
    account.transactions.push_back({{"id", m_nextId++}, {"type", "credit"}, {"reason", "promo_cashback"}, {"amount", 2'500},
                                    {"created_at", at(3 * kHourMs)}});
}

}  // namespace qm::test
