/*
 * Sends both bonus calls to "/bonus", where GET lists the bonuses and POST claims one by name.
 * Both require a signed-in user, and claim is marked Idempotent::No because a repeated POST could
 * claim again.
 */
#include "app/service/bonus_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<QList<Bonus>>>> BonusApi::list(bool quick) {
    RequestOptions options;
    options.requiresAuth = true;
    options.quick = quick;
    return m_transport.sendRequest<QList<Bonus>>(QStringLiteral("/bonus"), &readBonusList, QStringLiteral("GET"), std::move(options));
}

QCoro::Task<Result<ApiResponse<Bonus>>> BonusApi::claim(QString name) {
    RequestOptions options;
    options.requiresAuth = true;
    options.idempotent = Idempotent::No;
    options.body = Json{{"name", name.toStdString()}};
    return m_transport.sendRequest<Bonus>(QStringLiteral("/bonus"), &Bonus::fromJson, QStringLiteral("POST"), std::move(options));
}

}  // namespace qm
