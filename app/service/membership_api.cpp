/*
 * Sends two authenticated requests to the same route, told apart by their method: GET reads the
 * membership and POST fetches the configuration text.
 */
#include "app/service/membership_api.h"

namespace qm {

// Not a coroutine itself: it passes on the transport's task, so the options are moved into the
// call.
QCoro::Task<Result<ApiResponse<Membership>>> MembershipApi::get(bool quick) {
    RequestOptions options;
    options.requiresAuth = true;
    options.quick = quick;
    return m_transport.sendRequest<Membership>(QStringLiteral("/member"), &Membership::fromJson, QStringLiteral("GET"), std::move(options));
}

QCoro::Task<Result<ApiResponse<QString>>> MembershipApi::config() {
    RequestOptions options;
    options.requiresAuth = true;
    const DataReader<QString> reader = [](const Json& data) -> Result<QString> { return readText(data, "config"); };
    return m_transport.sendRequest<QString>(QStringLiteral("/member"), reader, QStringLiteral("POST"), std::move(options));
}

}  // namespace qm
