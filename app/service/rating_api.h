#pragma once

#include "app/service/api_transport.h"
#include "app/service/public_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The user's star rating of the connection.
class RatingApi {
public:
    explicit RatingApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<Rating>>> submit(std::int64_t stars);
    QCoro::Task<Result<ApiResponse<Rating>>> get();

private:
    ApiTransport& m_transport;
};

}  // namespace qm
