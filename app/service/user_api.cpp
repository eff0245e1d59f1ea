/*
 * Sends the authenticated request for the user's profile and reads the answer into a User, passing
 * the caller's quick flag on.
 */
#include "app/service/user_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<User>>> UserApi::get(bool quick) {
    RequestOptions options;
    options.requiresAuth = true;
    options.quick = quick;
    return m_transport.sendRequest<User>(QStringLiteral("/user"), DataReader<User>(&User::fromJson), QStringLiteral("POST"),
                                         std::move(options));
}

}  // namespace qm
