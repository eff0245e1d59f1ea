/*
 * Writes and reads the rating at one path, "/review", where the method tells the two apart: POST
 * carries {"stars": n}, GET sets no body. Both set requiresAuth and decode with
 * Rating::fromJson().
 */
#include "app/service/rating_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<Rating>>> RatingApi::submit(std::int64_t stars) {
    RequestOptions options;
    options.requiresAuth = true;
    options.body = Json{{"stars", stars}};
    return m_transport.sendRequest<Rating>(QStringLiteral("/review"), &Rating::fromJson, QStringLiteral("POST"), std::move(options));
}

QCoro::Task<Result<ApiResponse<Rating>>> RatingApi::get() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<Rating>(QStringLiteral("/review"), &Rating::fromJson, QStringLiteral("GET"), std::move(options));
}

}  // namespace qm
