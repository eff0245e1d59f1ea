/*
 * Lists, creates, confirms and cancels orders through authenticated requests. Answers to the first
 * three are parsed into Order values, while cancel hands back plain JSON. Only the listing is
 * marked idempotent; the calls that change an order opt out explicitly.
 */
#include "app/service/order_api.h"

#include "app/service/path_segment.h"

namespace qm {

namespace {

RequestOptions signedIn(Idempotent idempotent = Idempotent::Yes) {
    RequestOptions options;
    options.requiresAuth = true;
    options.idempotent = idempotent;
    return options;
}

}  // namespace

QCoro::Task<Result<ApiResponse<QList<Order>>>> OrderApi::list() {
    return m_transport.sendRequest<QList<Order>>(QStringLiteral("/order"), listReader<Order>(QStringLiteral("orders"), &Order::fromJson),
                                                 QStringLiteral("GET"), signedIn());
}

// The options are a named local because signedIn here takes no body; it is added afterwards and
// the whole is moved into the request.
QCoro::Task<Result<ApiResponse<Order>>> OrderApi::create(QString productId, std::int64_t amount) {
    auto options = signedIn(Idempotent::No);
    options.body = orderCreateRequest(productId, amount);
    return m_transport.sendRequest<Order>(QStringLiteral("/order"), &Order::fromJson, QStringLiteral("POST"), std::move(options));
}

// The order id travels in the path alone, and this PUT carries no body.
QCoro::Task<Result<ApiResponse<Order>>> OrderApi::confirm(QString orderId) {
    return m_transport.sendRequest<Order>(withSegment(QStringLiteral("/confirm/order/"), orderId), &Order::fromJson, QStringLiteral("PUT"),
                                          signedIn(Idempotent::No));
}

QCoro::Task<Result<ApiResponse<Json>>> OrderApi::cancel(QString orderId) {
    return m_transport.sendJson(withSegment(QStringLiteral("/order/"), orderId), QStringLiteral("DELETE"), signedIn(Idempotent::No));
}

}  // namespace qm
