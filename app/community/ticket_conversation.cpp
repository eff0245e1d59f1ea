/*
 * Turns a ticket record into the messages a conversation shows, and holds the helpers that
 * compare, extend and look up such records. The ticket's own content becomes the first message,
 * and the stored responses follow, whether they are kept as an array or as a string of JSON text.
 * No function here keeps state between calls.
 */
#include "app/community/ticket_conversation.h"

#include "app/community/ticket_unread_rules.h"
#include "app/service/model_json.h"

#include <QRegularExpression>

namespace qm {

TicketConversation buildTicketConversation(const Json& ticket) {
    TicketConversation conversation;
    // A record that is not an object gives no messages, while an object gives at least its own
    // text, even when its responses cannot be read.
    if (!ticket.is_object()) return conversation;
    conversation.messages << Json{{"from", "user"},
                                  {"time", ticket.value("created_at", Json(nullptr))},
                                  {"txt", model::str(stripDeviceFooter(model::anyText(ticket, "content")))}};
    const auto responses = ticket.find("responses");
    if (responses == ticket.end()) return conversation;
    Json decoded;
    const Json* list = nullptr;
    if (responses->is_string() && !responses->get_ref<const std::string&>().empty()) {
        conversation.source = TicketConversation::Source::text;
        auto parsed = parseJson(QByteArray::fromStdString(responses->get<std::string>()));
        if (!parsed) {
            conversation.parseError = parsed.error().message;
            return conversation;
        }
        if (!parsed->is_array()) {
            conversation.parseError = QStringLiteral("responses are not a list");
            return conversation;
        }
        // `decoded` is declared outside the branches because `list` points into it until the loop
        // below is done.
        decoded = std::move(*parsed);
        list = &decoded;
    } else if (responses->is_array()) {
        conversation.source = TicketConversation::Source::list;
        list = &*responses;
    } else {
        return conversation;
    }
    // Counts the elements as stored, before the loop skips those that are not objects: one object
    // and one number give a count of 2 but add one message.
    conversation.responseCount = qsizetype(list->size());
    for (const auto& element : *list) {
        if (element.is_object()) conversation.messages << element;
    }
    return conversation;
}

QString stripDeviceFooter(const QString& content) {
    // "\z", not "$": the footer ends the text, not a line before a final line break.
    static const QRegularExpression footer(QStringLiteral("\\n\\n---\\nDevice: [^\\n]*\\z"));
    const auto match = footer.match(content);
    return match.hasMatch() ? content.left(match.capturedStart()) : content;
}

bool conversationChanged(const QList<Json>& current, const QList<Json>& fresh) {
    if (current.size() != fresh.size()) return true;
    if (fresh.isEmpty()) return false;
    // Both lists have the same non-zero size here, so last() is valid on each.
    const Json& a = current.last();
    const Json& b = fresh.last();
    const auto field = [](const Json& message, const char* key) { return message.value(key, Json(nullptr)); };
    return field(a, "txt") != field(b, "txt") || field(a, "from") != field(b, "from") || field(a, "time") != field(b, "time");
}

bool isUserMessage(const Json& message) {
    const auto from = message.find("from");
    return from == message.end() || from->is_null() || (from->is_string() && from->get<std::string>() == "user");
}

// `ticket` is taken by value, so the caller's record stays as it was, and a record that is not an
// object comes back unchanged.
Json withAppendedResponse(Json ticket, const Json& message) {
    if (!ticket.is_object()) return ticket;
    Json responses = Json::array();
    for (const Json& response : parseTicketResponses(ticket)) responses.push_back(response);
    responses.push_back(message);
    ticket["responses"] = std::move(responses);
    return ticket;
}

qsizetype indexOfTicket(const Json& tickets, const QString& id) {
    // An empty id finds nothing, even if some ticket's own id text is empty.
    if (!tickets.is_array() || id.isEmpty()) return -1;
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        if (ticketIdText(tickets[i]) == id) return qsizetype(i);
    }
    return -1;
}

}  // namespace qm
