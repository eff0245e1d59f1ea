/*
 * Turns notice operations into authenticated JSON requests for the transport. The methods are
 * plain functions, not coroutines: they build path and options at once and return the transport's
 * own task. Reads go out as GET without a body, changes as POST with a JSON object, and
 * objectReader checks the shape of the answers.
 */
#include "app/service/notice_api.h"

#include "app/service/path_segment.h"

namespace qm {

namespace {

// An array, string or null at the top level becomes an error here, so a successful result can be
// searched by key.
Result<Json> objectReader(const Json& data) {
    if (!data.is_object()) return Error::other(QStringLiteral("the notice answer should be an object"));
    return data;
}

RequestOptions signedIn(std::optional<Json> body = std::nullopt, Idempotent idempotent = Idempotent::Yes) {
    RequestOptions options;
    options.requiresAuth = true;
    options.body = std::move(body);
    options.idempotent = idempotent;
    return options;
}

}  // namespace

QCoro::Task<Result<ApiResponse<Json>>> NoticeApi::list() {
    return m_transport.sendRequest<Json>(QStringLiteral("/notices"), &objectReader, QStringLiteral("GET"), signedIn());
}

QCoro::Task<Result<ApiResponse<Json>>> NoticeApi::unreadCount() {
    return m_transport.sendRequest<Json>(QStringLiteral("/notices/unread-count"), &objectReader, QStringLiteral("GET"), signedIn());
}

// The id is encoded before "/read" is appended, so "a/b" gives "/notices/a%2Fb/read" and adds no
// extra path level.
QCoro::Task<Result<ApiResponse<Json>>> NoticeApi::markRead(QString noticeId) {
    return m_transport.sendRequest<Json>(withSegment(QStringLiteral("/notices/"), noticeId) + QStringLiteral("/read"), &objectReader,
                                         QStringLiteral("POST"), signedIn(Json::object()));
}

QCoro::Task<Result<ApiResponse<Json>>> NoticeApi::markAllRead() {
    return m_transport.sendRequest<Json>(QStringLiteral("/notices/read-all"), &objectReader, QStringLiteral("POST"), signedIn(Json::object()));
}

// Overrides the idempotent default, since a repeated POST could publish the notice twice.
QCoro::Task<Result<ApiResponse<Json>>> NoticeApi::publish(QString title, QString content) {
    return m_transport.sendRequest<Json>(QStringLiteral("/admin/notices"), &objectReader, QStringLiteral("POST"),
                                         signedIn(Json{{"title", title.toStdString()}, {"content", content.toStdString()}}, Idempotent::No));
}

}  // namespace qm
