/*
 * Sends the account calls as POST requests through the transport and marks for each whether
 * repeating it is harmless. Callers pass finished bodies, except for guest registration, which
 * builds its own from a descriptor. Sign-in and both registrations read the answer's data into an
 * AuthToken, while reset and deletion return it as plain JSON.
 */
#include "app/service/auth_api.h"

namespace qm {

namespace {

RequestOptions bodyOptions(Json body, Idempotent idempotent) {
    RequestOptions options;
    options.body = std::move(body);
    options.idempotent = idempotent;
    return options;
}

DataReader<AuthToken> tokenReader() { return &AuthToken::fromJson; }

}  // namespace

QCoro::Task<Result<ApiResponse<AuthToken>>> AuthApi::login(Json body) {
    return m_transport.sendRequest<AuthToken>(QStringLiteral("/auth/login"), tokenReader(), QStringLiteral("POST"),
                                              bodyOptions(std::move(body), Idempotent::Yes));
}

QCoro::Task<Result<ApiResponse<AuthToken>>> AuthApi::registerAccount(Json body) {
    auto options = bodyOptions(std::move(body), Idempotent::No);
    options.allowRetry = false;
    return m_transport.sendRequest<AuthToken>(QStringLiteral("/auth/register"), tokenReader(), QStringLiteral("POST"), std::move(options));
}

QCoro::Task<Result<ApiResponse<AuthToken>>> AuthApi::registerGuest(Json descriptor) {
    Json body = Json::object();
    // All three keys are always sent. A missing value or one that is not a string becomes an empty
    // string, so a serial given as the number 42 goes out as "".
    for (const char* key : {"name", "serial", "system"}) {
        const auto value = descriptor.find(key);
        body[key] = value != descriptor.end() && value->is_string() ? value->get<std::string>() : std::string();
    }
    return m_transport.sendRequest<AuthToken>(QStringLiteral("/auth/register"), tokenReader(), QStringLiteral("POST"),
                                              bodyOptions(std::move(body), Idempotent::No));
}

QCoro::Task<Result<ApiResponse<Json>>> AuthApi::reset(Json body) {
    // Read before the call below, because the body is moved away there.
    const bool withCode = body.contains("code");
    return m_transport.sendJson(QStringLiteral("/auth/reset"), QStringLiteral("POST"),
                                bodyOptions(std::move(body), withCode ? Idempotent::No : Idempotent::Yes));
}

QCoro::Task<Result<ApiResponse<Json>>> AuthApi::deleteAccount(Json body) {
    return m_transport.sendJson(QStringLiteral("/auth/delete"), QStringLiteral("POST"), bodyOptions(std::move(body), Idempotent::No));
}

}  // namespace qm
