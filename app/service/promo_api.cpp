/*
 * Posts {"code": ...} to "/promo" with requiresAuth set, marked as not idempotent, and returns the
 * answer as plain JSON.
 */
#include "app/service/promo_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<Json>>> PromoApi::apply(QString code) {
    RequestOptions options;
    options.requiresAuth = true;
    options.idempotent = Idempotent::No;
    options.body = Json{{"code", code.toStdString()}};
    return m_transport.sendJson(QStringLiteral("/promo"), QStringLiteral("POST"), std::move(options));
}

}  // namespace qm
