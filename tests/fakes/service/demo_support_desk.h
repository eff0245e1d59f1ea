#pragma once

#include <nlohmann/json.hpp>

namespace qm::test {

// The demo's support desk: a new ticket is answered by staff straight away (the answer is
// timed a second after the ticket), so a person trying the app sees a reply come in.
void answerNewTicketAsStaff(nlohmann::ordered_json& ticket);

}  // namespace qm::test
