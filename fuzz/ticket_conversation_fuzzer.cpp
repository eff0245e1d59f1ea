#include "app/community/ticket_conversation.h"
#include "app/community/ticket_unread_rules.h"

#include <cstdint>
#include <cstdlib>

// Reads any JSON value as a ticket record the way the support page does: building its
// conversation, the unread rules and a reply appended to it may not crash; an object always
// gives at least the ticket's own message, and an appended reply leaves a list of responses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed) return 0;
    const auto conversation = qm::buildTicketConversation(*parsed);
    if (parsed->is_object() && conversation.messages.isEmpty()) std::abort();
    (void)qm::conversationChanged(conversation.messages, qm::parseTicketResponses(*parsed));
    const qm::TicketLastSeen seen{{qm::ticketIdText(*parsed), QStringLiteral("2025-01-01T00:00:00Z")}};
    (void)qm::isTicketUnread(*parsed, seen);
    (void)qm::anyTicketUnread(qm::Json::array({*parsed}), seen);
    if (!parsed->is_object()) return 0;
    const auto appended = qm::withAppendedResponse(*parsed, qm::Json{{"from", "user"}, {"txt", "x"}});
    if (!appended["responses"].is_array() || appended["responses"].empty()) std::abort();
    return 0;
}
