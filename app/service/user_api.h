#pragma once

#include "app/service/api_transport.h"
#include "app/service/user.h"

namespace qm {

// The profile endpoint: POST "/user".
class UserApi {
public:
    explicit UserApi(ApiTransport& transport) : m_transport(transport) {}

    // `quick` marks the start-up read that a shared or prefetched answer may serve.
    QCoro::Task<Result<ApiResponse<User>>> get(bool quick);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
