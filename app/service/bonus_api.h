#pragma once

#include "app/service/api_transport.h"
#include "app/service/shop_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The signed-in user's bonuses.
class BonusApi {
public:
    explicit BonusApi(ApiTransport& transport) : m_transport(transport) {}

    // A shareable read; `quick` marks the short start-up read.
    QCoro::Task<Result<ApiResponse<QList<Bonus>>>> list(bool quick = false);
    QCoro::Task<Result<ApiResponse<Bonus>>> claim(QString name);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
