/*
 * Starts and confirms payments with authenticated requests marked non-idempotent, as repeating one
 * could charge twice. Both return the service's JSON unparsed.
 */
#include "app/service/payment_api.h"

#include "app/service/path_segment.h"

namespace qm {

QCoro::Task<Result<ApiResponse<Json>>> PaymentApi::pay(QString method, QString orderId, std::optional<QString> promoCode,
                                                       std::optional<QString> token) {
    Json body{{"id", orderId.toStdString()}, {"method", method.toStdString()}};
    // A token that is present but empty is still sent, whereas an empty promo code is left out
    // like a missing one.
    if (token) body["token"] = token->toStdString();
    if (promoCode && !promoCode->isEmpty()) body["promo_code"] = promoCode->toStdString();
    RequestOptions options;
    options.requiresAuth = true;
    options.idempotent = Idempotent::No;
    options.body = std::move(body);
    return m_transport.sendJson(QStringLiteral("/payment"), QStringLiteral("POST"), std::move(options));
}

QCoro::Task<Result<ApiResponse<Json>>> PaymentApi::confirm(std::int64_t paymentId) {
    RequestOptions options;
    options.requiresAuth = true;
    options.idempotent = Idempotent::No;
    // The number becomes text for withSegment, so 42 gives "/confirm/payment/42".
    return m_transport.sendJson(withSegment(QStringLiteral("/confirm/payment/"), QString::number(paymentId)), QStringLiteral("PUT"),
                                std::move(options));
}

}  // namespace qm
