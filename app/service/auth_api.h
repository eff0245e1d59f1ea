#pragma once

#include "app/service/api_transport.h"
#include "app/service/auth_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The account endpoints under "/auth"; none of them sends the token.
class AuthApi {
public:
    explicit AuthApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<AuthToken>>> login(Json body);
    // Never retried: a second registration could make a second account.
    QCoro::Task<Result<ApiResponse<AuthToken>>> registerAccount(Json body);
    QCoro::Task<Result<ApiResponse<AuthToken>>> registerGuest(Json descriptor);
    // With a code it changes the password, so it goes out once.
    QCoro::Task<Result<ApiResponse<Json>>> reset(Json body);
    QCoro::Task<Result<ApiResponse<Json>>> deleteAccount(Json body);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
