/*
 * Appends a fixed staff reply to a ticket and moves its status and update time along with it.
 */
#include "tests/fakes/service/demo_support_desk.h"

#include "common/clock.h"
#include "common/iso_time.h"

namespace qm::test {
namespace {
constexpr std::int64_t kAnswerDelayMs = 1'000;
}  // namespace

void answerNewTicketAsStaff(nlohmann::ordered_json& ticket) {
    const std::string at = formatIsoUtc(Clock::instance().nowUtcMs() + kAnswerDelayMs).toStdString();
    // A ticket without responses gets an empty list first; existing responses are kept, and the
    // reply goes last.
    if (!ticket["responses"].is_array()) ticket["responses"] = nlohmann::ordered_json::array();
    ticket["responses"].push_back({{"from", "support"},
                                   {"time", at},
                                   {"txt", "Thanks for writing to us. We are looking into it and will get back to you here."}});
    ticket["status"] = "admin_responded";
    ticket["updated_at"] = at;
}

}  // namespace qm::test
