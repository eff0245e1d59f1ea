/*
 * Offers the notice endpoints as asynchronous calls over one borrowed transport. Successful
 * answers stay raw JSON, so callers pick out the fields themselves.
 */
#pragma once

#include "app/service/api_transport.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The notices the service publishes.
class NoticeApi {
public:
    explicit NoticeApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<Json>>> list();
    // A shareable read.
    QCoro::Task<Result<ApiResponse<Json>>> unreadCount();
    QCoro::Task<Result<ApiResponse<Json>>> markRead(QString noticeId);
    QCoro::Task<Result<ApiResponse<Json>>> markAllRead();
    QCoro::Task<Result<ApiResponse<Json>>> publish(QString title, QString content);

private:
    // Held by reference, so the transport has to outlive this object.
    ApiTransport& m_transport;
};

}  // namespace qm
