/*
 * Declares the commission calls over a shared transport, which is held by reference, not owned,
 * and so must outlive this object.
 */
#pragma once

#include "app/service/api_transport.h"
#include "app/service/referral_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The user's commissions.
class CommissionApi {
public:
    explicit CommissionApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<CommissionPage>>> history();
    QCoro::Task<Result<ApiResponse<CommissionStats>>> stats();

private:
    ApiTransport& m_transport;
};

}  // namespace qm
