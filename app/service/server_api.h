#pragma once

#include "app/service/api_transport.h"
#include "app/service/shop_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The VPN servers.
class ServerApi {
public:
    explicit ServerApi(ApiTransport& transport) : m_transport(transport) {}

    // A shareable read.
    QCoro::Task<Result<ApiResponse<QList<Server>>>> list();

private:
    ApiTransport& m_transport;
};

}  // namespace qm
