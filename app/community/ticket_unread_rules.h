#pragma once

#include "common/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

// Which tickets hold a staff reply the user has not seen. A ticket record is the map form
// the provider hands over; the last-seen map holds ticket id texts to ISO-8601 times.
namespace qm {

using TicketLastSeen = QMap<QString, QString>;

// The ticket's "id" as text; empty when absent.
QString ticketIdText(const Json& ticket);

// The ticket's "responses" (a list, or the JSON text of one) as message maps; anything
// unreadable gives an empty list, elements that are no maps are skipped.
QList<Json> parseTicketResponses(const Json& ticket);

// The latest time of a reply not sent by the user; unreadable times are skipped.
std::optional<std::int64_t> latestStaffReplyTime(const Json& ticket);

// A ticket answered by staff whose latest staff reply is later than the time it was last
// seen; a missing or unreadable seen time counts as never seen.
bool isTicketUnread(const Json& ticket, const TicketLastSeen& lastSeen);

// True when any ticket of the list is unread; none, or no list at all, is false.
bool anyTicketUnread(const std::optional<Json>& tickets, const TicketLastSeen& lastSeen);

}  // namespace qm
