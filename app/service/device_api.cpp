/*
 * Lists the account's devices with a POST to "/device" and removes one with a DELETE on its own
 * path. Removal is marked Idempotent::No and hands back the answer as plain JSON.
 */
#include "app/service/device_api.h"

#include "app/service/path_segment.h"

namespace qm {

QCoro::Task<Result<ApiResponse<DeviceList>>> DeviceApi::list() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<DeviceList>(QStringLiteral("/device"), &DeviceList::fromJson, QStringLiteral("POST"), std::move(options));
}

QCoro::Task<Result<ApiResponse<Json>>> DeviceApi::remove(QString id) {
    RequestOptions options;
    options.requiresAuth = true;
    options.idempotent = Idempotent::No;
    return m_transport.sendJson(withSegment(QStringLiteral("/device/"), id), QStringLiteral("DELETE"), std::move(options));
}

}  // namespace qm
