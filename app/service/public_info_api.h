#pragma once

#include "app/service/api_transport.h"
#include "app/service/public_models.h"
#include "app/service/shop_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The service's public data: bonuses on offer, the rule and the legal documents.
class PublicInfoApi {
public:
    explicit PublicInfoApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<QList<Bonus>>>> bonuses();
    QCoro::Task<Result<ApiResponse<Json>>> rule();
    QCoro::Task<Result<ApiResponse<LegalDocument>>> legal();

private:
    ApiTransport& m_transport;
};

}  // namespace qm
