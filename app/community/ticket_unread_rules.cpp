/*
 * Decides from a ticket's JSON whether a staff reply came after the user last looked. The tests
 * run from cheap to costly: status, id and seen time are read before latestStaffReplyTime has
 * parseTicketResponses decode the replies. Nothing is kept between calls, and the seen times are
 * only read here.
 */
#include "app/community/ticket_unread_rules.h"

#include "app/service/model_json.h"
#include "common/iso_time.h"

namespace qm {

QString ticketIdText(const Json& ticket) {
    if (!ticket.is_object()) return {};
    return model::anyText(ticket, "id");
}

QList<Json> parseTicketResponses(const Json& ticket) {
    QList<Json> responses;
    if (!ticket.is_object()) return responses;
    const auto found = ticket.find("responses");
    if (found == ticket.end()) return responses;
    Json decoded;
    // Points either into the ticket or at `decoded`, which is declared out here so that it
    // outlives the block that fills it.
    const Json* list = &*found;
    if (found->is_string()) {
        const QString text = QString::fromStdString(found->get<std::string>());
        if (text.trimmed().isEmpty()) return responses;
        auto parsed = parseJson(text.toUtf8());
        if (!parsed) return responses;
        decoded = std::move(*parsed);
        list = &decoded;
    }
    if (!list->is_array()) return responses;
    for (const auto& element : *list) {
        if (element.is_object()) responses.append(element);
    }
    return responses;
}

std::optional<std::int64_t> latestStaffReplyTime(const Json& ticket) {
    std::optional<std::int64_t> latest;
    for (const Json& response : parseTicketResponses(ticket)) {
        // A reply without a sender is taken as the user's own and leaves the latest time alone.
        if (model::anyText(response, "from", QStringLiteral("user")).toLower() == QLatin1String("user")) continue;
        const auto time = parseIsoTimeOrNull(model::anyText(response, "time"));
        if (time && (!latest || *time > *latest)) latest = time;
    }
    return latest;
}

bool isTicketUnread(const Json& ticket, const TicketLastSeen& lastSeen) {
    if (!ticket.is_object() || model::anyText(ticket, "status").toLower() != QLatin1String("admin_responded")) return false;
    const QString id = ticketIdText(ticket);
    if (id.isEmpty()) return false;
    const auto seen = parseIsoTimeOrNull(lastSeen.value(id));
    // With no seen time the status alone decides, even if no reply can be read.
    if (!seen) return true;
    const auto latest = latestStaffReplyTime(ticket);
    // Equal times count as seen.
    return latest && *seen < *latest;
}

bool anyTicketUnread(const std::optional<Json>& tickets, const TicketLastSeen& lastSeen) {
    if (!tickets || !tickets->is_array()) return false;
    for (const auto& ticket : *tickets) {
        if (isTicketUnread(ticket, lastSeen)) return true;
    }
    return false;
}

}  // namespace qm
