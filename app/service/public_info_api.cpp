/*
 * Pairs each public path with the reader that decodes its answer and leaves the exchange to the
 * transport; no RequestOptions are passed, and the bonus list is asked for with POST.
 */
#include "app/service/public_info_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<QList<Bonus>>>> PublicInfoApi::bonuses() {
    return m_transport.sendRequest<QList<Bonus>>(QStringLiteral("/public/bonus"), &readBonusList, QStringLiteral("POST"));
}

QCoro::Task<Result<ApiResponse<Json>>> PublicInfoApi::rule() {
    return m_transport.sendRequest<Json>(QStringLiteral("/public/rule"), &readRule, QStringLiteral("GET"));
}

QCoro::Task<Result<ApiResponse<LegalDocument>>> PublicInfoApi::legal() {
    return m_transport.sendRequest<LegalDocument>(QStringLiteral("/public/legal"), &readLegalAnswer, QStringLiteral("GET"));
}

}  // namespace qm
