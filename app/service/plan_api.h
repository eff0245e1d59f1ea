#pragma once

#include "app/service/api_transport.h"
#include "app/service/shop_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The plans on sale.
class PlanApi {
public:
    explicit PlanApi(ApiTransport& transport) : m_transport(transport) {}

    // A shareable read.
    QCoro::Task<Result<ApiResponse<QList<Plan>>>> list();

private:
    ApiTransport& m_transport;
};

}  // namespace qm
