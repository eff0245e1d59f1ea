/*
 * Declares the referral calls over an ApiTransport held by reference, which must outlive this
 * object.
 */
#pragma once

#include "app/service/api_transport.h"
#include "app/service/referral_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The user's referral code and downline.
class ReferralApi {
public:
    explicit ReferralApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<ReferralCode>>> code();
    // With no depth the request body is an empty object.
    QCoro::Task<Result<ApiResponse<Downline>>> downline(std::optional<std::int64_t> depth);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
