// The service's referral and commission data with their last-good copies, tickets and notices.
#include "app/service/api_service.h"

#include "app/service/commission_api.h"
#include "app/service/notice_api.h"
#include "app/service/referral_api.h"
#include "app/service/service_result.h"
#include "app/service/ticket_api.h"

namespace qm {
namespace {

using namespace service_result;

// The kind is used directly as an index, with no range check. The texts must stand in the order of
// CopyKind's numeric values, and a new kind needs its own entry here.
const char* subjectOf(int kind) {
    static constexpr const char* subjects[] = {"affiliate info", "affiliate downline", "commission history", "commission stats"};
    return subjects[kind];
}

// A typed answer with its data in the model's written form.
template <typename T>
QCoro::Task<Result<ApiResponse<Json>>> written(QCoro::Task<Result<ApiResponse<T>>> request) {
    // The task is a by-value parameter, so it lives in this coroutine's frame for the whole wait.
    // Errors pass through untouched; code and message are carried over, and absent data stays
    // absent and does not turn into a JSON null.
    auto answer = co_await std::move(request);
    if (!answer) co_return answer.error();
    co_return ApiResponse<Json>{answer->code, answer->message, answer->data ? std::optional<Json>(answer->data->toJson()) : std::nullopt};
}

// A map with code 0 keeps its data under the operation's own text; any other loses it.
QCoro::Task<Json> relabelled(QCoro::Task<Json> fetching, const char* success, const char* failure) {
    // The two texts are plain pointers read after this wait, so they must outlive the task. The
    // callers pass string literals, which do.
    Json fetched = co_await std::move(fetching);
    const qint64 code = codeOf(fetched);
    // Moved, not copied: the data may be a list of thousands.
    if (code == 0) co_return make(0, QString::fromLatin1(success), takeData(fetched));
    const QString message = messageOf(fetched);
    // The fetch's own message wins, and the failure text only fills in for an empty one. A 429
    // with cached data therefore leaves here as 429 with its message and no data.
    co_return make(code, message.isEmpty() ? QString::fromLatin1(failure) : message);
}

// Notice calls pass the answer's code and message through as they are, on success as well. The
// prefix is used only when no answer came, and missing data becomes null.
Json noticeResult(const Result<ApiResponse<Json>>& answer, const char* prefix) {
    if (!answer) return make(500, QString::fromLatin1(prefix) + answer.error().message);
    return make(answer->code, answer->message, answer->data.value_or(Json(nullptr)));
}

}  // namespace

// The common path of the four referral and commission reads. It tries a fresh copy, then the
// request, then the last good copy. The request is a function and not a started task, so nothing
// is sent when the fresh copy answers or no token is held.
QCoro::Task<Json> ApiService::cachedFetch(CopyKind kind, bool useFresh,
                                          std::function<QCoro::Task<Result<ApiResponse<Json>>>()> request) {
    const auto copy = m_lastGood.find(kind);
    const bool haveCopy = copy != m_lastGood.end();
    // This comes before the session load and the token check, so a fresh copy is returned without
    // either. The iterator is used only up to here, before the first wait.
    if (useFresh && isFresh() && haveCopy) co_return Json(copy->second);

    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, kAuthenticationRequired);
    auto answer = co_await request();
    // Looks the copy up again, because the map may have changed while the request was pending and
    // the iterator found earlier may no longer be valid. Gives null if there is no copy or it has
    // no data.
    const auto copyData = [&] {
        const auto kept = m_lastGood.find(kind);
        const Json* data = kept != m_lastGood.end() ? dataOf(kept->second) : nullptr;
        return data ? *data : Json(nullptr);
    };
    if (!answer) {
        QString message = QStringLiteral("Failed to fetch %1: %2").arg(QLatin1String(subjectOf(int(kind))), answer.error().message);
        if (!m_lastGood.contains(kind)) co_return make(500, message);
        // The old data is attached, but the code stays 500. Callers that go through relabelled
        // therefore get the message without the data.
        co_return make(500, message + QStringLiteral(". Using cached data."), copyData());
    }
    if (answer->isRateLimited() && m_lastGood.contains(kind)) co_return make(429, kRateLimited, copyData());
    Json data = answer->data ? std::move(*answer->data) : Json(nullptr);
    Json result = make(answer->code, answer->message, std::move(data));
    // Only an answer with code 0 replaces the copy and moves the fetch time, so a failure never
    // overwrites good data.
    if (answer->code == 0) {
        m_lastGood[kind] = result;
        m_lastDataFetchAt = Clock::instance().nowUtcMs();
    }
    co_return result;
}

QCoro::Task<Json> ApiService::fetchReferralCode() {
    return cachedFetch(CopyKind::referralCode, true, [this] { return written(ReferralApi(m_transport).code()); });
}

QCoro::Task<Json> ApiService::fetchDownline(std::optional<qint64> depth) {
    // A call that names a depth skips the fresh copy, since the copy does not record which depth
    // it was fetched for.
    return cachedFetch(CopyKind::downline, !depth, [this, depth] { return written(ReferralApi(m_transport).downline(depth)); });
}

QCoro::Task<Json> ApiService::fetchCommissionHistory(bool force) {
    // Forcing only skips the fresh copy. If the request then fails, the last good copy is still
    // used as the fallback.
    return cachedFetch(CopyKind::commissionHistory, !force, [this] { return written(CommissionApi(m_transport).history()); });
}

QCoro::Task<Json> ApiService::fetchCommissionStats(bool force) {
    return cachedFetch(CopyKind::commissionStats, !force, [this] { return written(CommissionApi(m_transport).stats()); });
}

// The get methods wrap their fetch counterparts, so caching is the same on both routes. They
// differ in the result: here the texts are the operation's own and data survives only with code 0.
QCoro::Task<Json> ApiService::getReferralCode() {
    return relabelled(fetchReferralCode(), "Referral code retrieved", "Failed to get referral code");
}

QCoro::Task<Json> ApiService::getReferralStats() {
    // The stats are the downline read without a depth, so this call may be served by the fresh
    // copy.
    return relabelled(fetchDownline(std::nullopt), "Referral stats retrieved", "Failed to get referral stats");
}

QCoro::Task<Json> ApiService::getDownlineData(std::optional<qint64> depth) {
    return relabelled(fetchDownline(depth), "Downline data retrieved", "Failed to get downline data");
}

QCoro::Task<Json> ApiService::getCommissionHistory(bool force) {
    return relabelled(fetchCommissionHistory(force), "Commission history retrieved", "Failed to get commission history");
}

QCoro::Task<Json> ApiService::getCommissionStats(bool force) {
    return relabelled(fetchCommissionStats(force), "Commission stats retrieved", "Failed to get commission stats");
}

QCoro::Task<Json> ApiService::fetchTickets() {
    syncTokenToTransport();
    auto answer = co_await TicketApi(m_transport).list();
    if (!answer) co_return make(500, QStringLiteral("Failed to get support tickets: ") + answer.error().message);
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Failed to get support tickets"));
    Json tickets = Json::array();
    // A missing list under code 0 gives an empty array, not a failure.
    for (const auto& ticket : answer->data.value_or(QList<SupportTicket>())) tickets.push_back(ticket.toJson());
    co_return make(0, QStringLiteral("Support tickets retrieved"), std::move(tickets));
}

QCoro::Task<Json> ApiService::submitTicket(QString subject, QString content) {
    syncTokenToTransport();
    // The TicketApi is a local of this coroutine, so it stays alive until the answer has arrived.
    TicketApi tickets(m_transport);
    auto pending = tickets.create(subject, content);
    auto answer = co_await std::move(pending);
    if (!answer) co_return make(500, QStringLiteral("Failed to submit support ticket: ") + answer.error().message);
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Failed to submit support ticket"));
    co_return make(0, QStringLiteral("Support ticket submitted successfully"), answer->data ? answer->data->toJson() : Json(nullptr));
}

QCoro::Task<Json> ApiService::replyToTicket(qint64 ticketId, QString text) {
    syncTokenToTransport();
    TicketApi tickets(m_transport);
    auto pending = tickets.reply(ticketId, text);
    auto answer = co_await std::move(pending);
    if (!answer) co_return make(500, QStringLiteral("Failed to reply to ticket: ") + answer.error().message);
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Failed to reply to ticket"));
    // The reply counts as sent on code 0 alone; the data is optional and becomes null when absent.
    co_return make(0, QStringLiteral("Reply sent successfully"), answer->data ? answer->data->toJson() : Json(nullptr));
}

QCoro::Task<Json> ApiService::fetchNotices() {
    loadStoredSession();
    syncTokenToTransport();
    // The temporary NoticeApi lives to the end of this full expression, and so across the wait.
    co_return noticeResult(co_await NoticeApi(m_transport).list(), "Failed to get notices: ");
}

QCoro::Task<Json> ApiService::fetchUnreadNoticeCount() {
    loadStoredSession();
    syncTokenToTransport();
    co_return noticeResult(co_await NoticeApi(m_transport).unreadCount(), "Failed to get unread notice count: ");
}

QCoro::Task<Json> ApiService::markNoticeRead(QString noticeId) {
    loadStoredSession();
    syncTokenToTransport();
    // Held as a local because the task is started in one statement and awaited in another; a
    // temporary would be gone before the wait.
    NoticeApi notices(m_transport);
    auto pending = notices.markRead(noticeId);
    co_return noticeResult(co_await std::move(pending), "Failed to mark notice as read: ");
}

QCoro::Task<Json> ApiService::markAllNoticesRead() {
    loadStoredSession();
    syncTokenToTransport();
    co_return noticeResult(co_await NoticeApi(m_transport).markAllRead(), "Failed to mark all notices as read: ");
}

QCoro::Task<Json> ApiService::publishNotice(QString title, QString content) {
    loadStoredSession();
    syncTokenToTransport();
    NoticeApi notices(m_transport);
    auto pending = notices.publish(title, content);
    co_return noticeResult(co_await std::move(pending), "Failed to publish notice: ");
}

}  // namespace qm
