/*
 * Declares the promo code call over an ApiTransport held by reference, which must outlive this
 * object.
 */
#pragma once

#include "app/service/api_transport.h"
#include "common/json.h"

#include <optional>

namespace qm {

// Promo codes.
class PromoApi {
public:
    explicit PromoApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<Json>>> apply(QString code);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
