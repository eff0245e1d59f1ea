/*
 * Builds the list, create and reply requests for support tickets and hands them to the transport,
 * with sign-in required for each. These methods are not coroutines: they return the transport's
 * task as it is, so options and bodies are complete before that task is awaited.
 */
#include "app/service/ticket_api.h"

#include "app/service/path_segment.h"

namespace qm {

QCoro::Task<Result<ApiResponse<QList<SupportTicket>>>> TicketApi::list() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<QList<SupportTicket>>(
        QStringLiteral("/ticket"), listReader<SupportTicket>(QStringLiteral("tickets"), &SupportTicket::fromJson), QStringLiteral("GET"),
        std::move(options));
}

QCoro::Task<Result<ApiResponse<SupportTicket>>> TicketApi::create(QString subject, QString content) {
    RequestOptions options;
    options.requiresAuth = true;
    // Marked as not repeatable, since a second send could open a second ticket.
    options.idempotent = Idempotent::No;
    options.body = ticketCreateRequest(subject, content);
    return m_transport.sendRequest<SupportTicket>(QStringLiteral("/ticket"), &SupportTicket::fromJson, QStringLiteral("POST"),
                                                  std::move(options));
}

QCoro::Task<Result<ApiResponse<SupportTicket>>> TicketApi::reply(std::int64_t ticketId, QString text) {
    RequestOptions options;
    options.requiresAuth = true;
    // Set explicitly because PUT counts as idempotent by HTTP convention, while a reply sent twice
    // could appear twice.
    options.idempotent = Idempotent::No;
    options.body = ticketReplyRequest(text);
    return m_transport.sendRequest<SupportTicket>(withSegment(QStringLiteral("/ticket/"), QString::number(ticketId)), &SupportTicket::fromJson,
                                                  QStringLiteral("PUT"), std::move(options));
}

}  // namespace qm
