#pragma once

#include "common/json.h"

#include <QList>
#include <QString>

#include <optional>

// A ticket's conversation: the ticket's own text as the user's first message, then its
// responses in their stored order. Messages are maps of "from", "time" and "txt".
namespace qm {

struct TicketConversation {
    enum class Source { none, list, text };

    QList<Json> messages;
    // Where the responses came from and how many there were, for the support debug lines.
    Source source = Source::none;
    qsizetype responseCount = 0;
    std::optional<QString> parseError;
};

TicketConversation buildTicketConversation(const Json& ticket);

// The content without the device footer the client once appended at its very end.
QString stripDeviceFooter(const QString& content);

// A fresh copy counts as changed with another number of messages, or, with the same
// non-zero number, another text, sender or time in the last message.
bool conversationChanged(const QList<Json>& current, const QList<Json>& fresh);

// A message is the user's when "from" is exactly "user" or absent.
bool isUserMessage(const Json& message);

// The ticket with `message` appended to its responses, written back as a list.
Json withAppendedResponse(Json ticket, const Json& message);

// The index of the first ticket whose id is `id`, or -1.
qsizetype indexOfTicket(const Json& tickets, const QString& id);

}  // namespace qm
