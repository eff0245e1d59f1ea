/*
 * Declares the coroutine calls that list, open and answer support tickets over one borrowed
 * transport.
 */
#pragma once

#include "app/service/api_transport.h"
#include "app/service/ticket_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The user's support tickets.
class TicketApi {
public:
    explicit TicketApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<QList<SupportTicket>>>> list();
    QCoro::Task<Result<ApiResponse<SupportTicket>>> create(QString subject, QString content);
    QCoro::Task<Result<ApiResponse<SupportTicket>>> reply(std::int64_t ticketId, QString text);

private:
    // Held by reference, not owned: it has to outlive this object.
    ApiTransport& m_transport;
};

}  // namespace qm
