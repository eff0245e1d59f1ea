/*
 * Declares the two payment steps: pay takes an order id, while confirm takes a numeric payment id.
 */
#pragma once

#include "app/service/api_transport.h"
#include "common/json.h"

#include <optional>

namespace qm {

// Paying an order.
class PaymentApi {
public:
    explicit PaymentApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<Json>>> pay(QString method, QString orderId, std::optional<QString> promoCode,
                                               std::optional<QString> token);
    QCoro::Task<Result<ApiResponse<Json>>> confirm(std::int64_t paymentId);

private:
    // Borrowed from the creator, which must keep it alive.
    ApiTransport& m_transport;
};

}  // namespace qm
