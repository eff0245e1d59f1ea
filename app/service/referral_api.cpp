/*
 * Reads the referral code and the downline from the same path, "/affiliate": GET returns the code,
 * POST the downline, with a body from downlineRequest() that may name a depth. Both calls set
 * requiresAuth.
 */
#include "app/service/referral_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<ReferralCode>>> ReferralApi::code() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<ReferralCode>(QStringLiteral("/affiliate"), &ReferralCode::fromJson, QStringLiteral("GET"),
                                                 std::move(options));
}

QCoro::Task<Result<ApiResponse<Downline>>> ReferralApi::downline(std::optional<std::int64_t> depth) {
    RequestOptions options;
    options.requiresAuth = true;
    options.body = downlineRequest(depth);
    return m_transport.sendRequest<Downline>(QStringLiteral("/affiliate"), &Downline::fromJson, QStringLiteral("POST"), std::move(options));
}

}  // namespace qm
