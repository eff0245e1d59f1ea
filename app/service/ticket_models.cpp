/*
 * Turns the service's JSON for tickets, their replies and notices into structs, and writes tickets
 * and replies back. The strict reads pass fields through one Reading and ask it once at the end,
 * so a bad field among them fails the struct. The reply list and the notices are read leniently
 * and use defaults instead.
 */
#include "app/service/ticket_models.h"

#include "app/service/model_json.h"
#include "common/iso_time.h"

namespace qm {
namespace {

using model::str;

// All or nothing: if the second of three elements cannot be read, the result is an empty list, not
// the two good ones. It gives a list in every case; only responsesOf answers none.
std::optional<QList<TicketResponse>> readResponses(const Json& list) {
    QList<TicketResponse> responses;
    for (const auto& element : list) {
        if (!element.is_object()) return QList<TicketResponse>();
        auto response = TicketResponse::fromJson(element);
        if (!response) return QList<TicketResponse>();
        responses.push_back(*response);
    }
    return responses;
}

std::optional<QList<TicketResponse>> responsesOf(const Json& ticket) {
    const auto value = ticket.find("responses");
    if (value == ticket.end() || value->is_null()) return QList<TicketResponse>();
    if (value->is_array()) return readResponses(*value);
    // The list may also arrive as JSON inside a text, such as "[]", which is decoded and read like
    // a plain array. Text that does not decode to an array counts as no replies.
    if (value->is_string() && !value->get_ref<const std::string&>().empty()) {
        const auto decoded = parseJson(QByteArray::fromStdString(value->get<std::string>()));
        if (!decoded || !decoded->is_array()) return QList<TicketResponse>();
        return readResponses(*decoded);
    }
    // Reached by an empty text, a number, a boolean or an object.
    return std::nullopt;
}

}  // namespace

Result<TicketResponse> TicketResponse::fromJson(const Json& json) {
    model::Reading r;
    TicketResponse response;
    response.from = r.take(readText(json, "from", QStringLiteral("user")));
    // Goes past the Reading, so r.ok() below does not depend on the time.
    response.time = parseResponseTime(model::anyText(json, "time"));
    response.txt = r.take(readText(json, "txt"));
    if (!r.ok()) return r.error();
    return response;
}

Json TicketResponse::toJson() const { return Json{{"from", str(from)}, {"time", model::isoText(time)}, {"txt", str(txt)}}; }

Result<SupportTicket> SupportTicket::fromJson(const Json& json) {
    model::Reading r;
    SupportTicket ticket;
    ticket.id = r.take(readInt(json, "id", 0));
    ticket.userId = model::anyText(json, "user_id");
    ticket.subject = r.take(readText(json, "subject"));
    ticket.content = r.take(readText(json, "content"));
    ticket.status = r.take(readText(json, "status", QStringLiteral("open")));
    // Also outside the Reading: a ticket with unreadable replies is still returned.
    ticket.responses = responsesOf(json);
    ticket.createdAt = r.take(model::readDate(json, "created_at"));
    ticket.updatedAt = r.take(model::readDate(json, "updated_at"));
    if (!r.ok()) return r.error();
    return ticket;
}

Json SupportTicket::toJson() const {
    // Starts as an array because a default Json is null, which a ticket without replies would
    // keep.
    Json list = Json::array();
    for (const auto& response : responses.value_or(QList<TicketResponse>())) list.push_back(response.toJson());
    return Json{{"id", id},
                {"user_id", str(userId)},
                {"subject", str(subject)},
                {"content", str(content)},
                {"status", str(status)},
                {"responses", std::move(list)},
                {"created_at", model::isoText(createdAt)},
                {"updated_at", model::isoText(updatedAt)}};
}

Json ticketCreateRequest(const QString& subject, const QString& content) {
    return Json{{"subject", str(subject)}, {"content", str(content)}};
}

Json ticketReplyRequest(const QString& text) { return Json{{"response", str(text)}}; }

Notice Notice::fromJson(const Json& json) {
    Notice notice;
    notice.id = model::anyText(json, "id");
    notice.title = model::anyText(json, "title");
    notice.content = model::anyText(json, "content");
    notice.status = model::anyText(json, "status", QStringLiteral("published"));
    notice.created = parseIso8601(model::anyText(json, "created_at")).value_or(0);
    if (const auto updated = model::optionalAnyText(json, "updated_at")) notice.updated = parseIso8601(*updated);
    const auto read = json.find("is_read");
    // Only a JSON true counts; 1 or "true" leaves the notice unread. The type is tested first
    // because get<bool> throws on other kinds.
    notice.read = read != json.end() && read->is_boolean() && read->get<bool>();
    return notice;
}

Notice Notice::copyMarkedRead() const {
    Notice copy = *this;
    copy.read = true;
    return copy;
}

}  // namespace qm
