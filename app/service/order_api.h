/*
 * Declares the order calls, which share one transport and report failure through Result rather
 * than by a separate channel.
 */
#pragma once

#include "app/service/api_transport.h"
#include "app/service/commerce_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// Orders of the signed-in user.
class OrderApi {
public:
    explicit OrderApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<QList<Order>>>> list();
    QCoro::Task<Result<ApiResponse<Order>>> create(QString productId, std::int64_t amount);
    QCoro::Task<Result<ApiResponse<Order>>> confirm(QString orderId);
    QCoro::Task<Result<ApiResponse<Json>>> cancel(QString orderId);

private:
    // Not owned; it must stay alive for as long as this object is used.
    ApiTransport& m_transport;
};

}  // namespace qm
