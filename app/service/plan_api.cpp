/*
 * Fetches the plans by POST with an empty JSON object as body, without setting requiresAuth.
 */
#include "app/service/plan_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<QList<Plan>>>> PlanApi::list() {
    RequestOptions options;
    options.body = Json::object();
    return m_transport.sendRequest<QList<Plan>>(QStringLiteral("/public/product"), &readPlanPage, QStringLiteral("POST"), std::move(options));
}

}  // namespace qm
