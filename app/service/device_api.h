/*
 * Declares the device calls over a transport that is borrowed by reference and therefore has to
 * outlive the object using it.
 */
#pragma once

#include "app/service/api_transport.h"
#include "app/service/device_list.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The account's devices.
class DeviceApi {
public:
    explicit DeviceApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<DeviceList>>> list();
    QCoro::Task<Result<ApiResponse<Json>>> remove(QString id);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
