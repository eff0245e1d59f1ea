/*
 * Sends both commission calls to the same "/commission" path, where only the HTTP method tells
 * them apart: POST fetches the history page and GET the statistics. Both require a signed-in user,
 * and swapping the methods would feed an answer to the wrong reader.
 */
#include "app/service/commission_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<CommissionPage>>> CommissionApi::history() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<CommissionPage>(QStringLiteral("/commission"), &CommissionPage::fromJson, QStringLiteral("POST"),
                                                   std::move(options));
}

QCoro::Task<Result<ApiResponse<CommissionStats>>> CommissionApi::stats() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<CommissionStats>(QStringLiteral("/commission"), &CommissionStats::fromJson, QStringLiteral("GET"),
                                                    std::move(options));
}

}  // namespace qm
