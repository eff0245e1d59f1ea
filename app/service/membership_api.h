#pragma once

#include "app/service/api_transport.h"
#include "app/service/membership.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The membership and the engine configuration of the account.
class MembershipApi {
public:
    explicit MembershipApi(ApiTransport& transport) : m_transport(transport) {}

    // A shareable read; `quick` marks the short start-up read.
    QCoro::Task<Result<ApiResponse<Membership>>> get(bool quick = false);
    // The encoded engine configuration under the answer's "config".
    QCoro::Task<Result<ApiResponse<QString>>> config();

private:
    ApiTransport& m_transport;
};

}  // namespace qm
