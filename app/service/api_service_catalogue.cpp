// The service's membership, plans, bonuses, servers, public rule, legal documents and rating.
#include "app/service/api_service.h"

#include "app/service/bonus_api.h"
#include "app/service/membership_api.h"
#include "app/service/plan_api.h"
#include "app/service/public_info_api.h"
#include "app/service/rating_api.h"
#include "app/service/server_api.h"
#include "app/service/service_result.h"

namespace qm {
namespace {

using namespace service_result;

// Builds the array in the items' own order through their toJson. Starting from Json::array()
// matters: an empty list then gives [] and not null, so callers can treat the result as a list
// without a check.
template <typename T>
Json writeAll(const QList<T>& items) {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item.toJson());
    return list;
}

// The rule's price tables: an object, or an empty one when absent.
Result<Json> tableOf(const Json& rule, const char* key) {
    // Two layers are unpacked here. A failed Result means the key could not be read as an object,
    // and its error is passed on; an empty optional is a success and becomes {}.
    auto table = readOptionalObject(rule, key);
    if (!table) return table.error();
    return table->value_or(Json::object());
}

}  // namespace

// The stored session is loaded first and the token synced second, because the transport builds its
// headers from the token it was given. A request that brings no answer becomes code 500. A nonzero
// code inside an answer is passed on unchanged; the transport can set one itself, for instance on
// a timeout.
QCoro::Task<Json> ApiService::fetchMembership() {
    loadStoredSession();
    syncTokenToTransport();
    auto answer = co_await MembershipApi(m_transport).get();
    if (!answer) co_return make(500, QStringLiteral("Failed to get membership info: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Failed to get membership info"));
    co_return make(0, QStringLiteral("Membership info retrieved"), answer->data->toJson());
}

QCoro::Task<Json> ApiService::fetchProducts() {
    loadStoredSession();
    syncTokenToTransport();
    auto answer = co_await PlanApi(m_transport).list();
    // Failures carry an empty array as their data, so a caller that lists products finds an array
    // on this path too.
    if (!answer) co_return withStatus(500, QStringLiteral("Failed to get shop products: ") + answer.error().message, Json::array());
    if (answer->code != 0 || !answer->data) {
        Json failed = withStatus(answer->code, messageOr(*answer, "Failed to get shop products"), Json::array());
        // This branch also takes an answer with code 0 that has no data. The code alone would not
        // mark that as a failure, so the status is set outright.
        failed["status"] = "error";
        co_return failed;
    }
    co_return withStatus(0, QStringLiteral("Shop products retrieved"), writeAll(*answer->data));
}

QCoro::Task<Json> ApiService::fetchBonuses() {
    loadStoredSession();
    syncTokenToTransport();
    // m_token is read only after the session load above, so a user restored from storage gets the
    // signed-in list and not the public one. The task is then moved into the wait, since a QCoro
    // task cannot be copied.
    auto request = m_token ? BonusApi(m_transport).list() : PublicInfoApi(m_transport).bonuses();
    auto answer = co_await std::move(request);
    if (!answer) co_return withStatus(500, QStringLiteral("Failed to get bonuses: ") + answer.error().message, Json::array());
    if (answer->code != 0) co_return withStatus(answer->code, messageOr(*answer, "Failed to get bonuses"), Json::array());
    // A missing list under code 0 counts as an empty one here, whereas fetchProducts treats the
    // same answer as a failure.
    co_return withStatus(0, QStringLiteral("Bonuses retrieved successfully"), writeAll(answer->data.value_or(QList<Bonus>())));
}

QCoro::Task<Json> ApiService::claimBonus(QString name) {
    loadStoredSession();
    syncTokenToTransport();
    // Stops before any request when no token is held even after the session load. The name is not
    // checked here.
    if (!m_token) co_return withStatus(401, QStringLiteral("Not authenticated"));
    auto answer = co_await BonusApi(m_transport).claim(name);
    if (!answer) co_return withStatus(500, QStringLiteral("Failed to claim bonus: ") + answer.error().message);
    if (answer->code != 0) co_return withStatus(answer->code, messageOr(*answer, "Failed to claim bonus"));
    // A success without data yields a JSON null, so callers must be ready for code 0 with nothing
    // in it.
    co_return withStatus(0, QStringLiteral("Bonus claimed successfully"), answer->data ? answer->data->toJson() : Json(nullptr));
}

QCoro::Task<Json> ApiService::fetchServers() {
    loadStoredSession();
    syncTokenToTransport();
    // This result has its own shape, with the list under "servers". That field is null on failure
    // and an array on success, so [] means that the call worked and there are no servers.
    const auto answerWith = [](qint64 code, const QString& message, Json servers) {
        return Json{{"status", code == 0 ? "success" : "error"}, {"code", code}, {"message", message.toStdString()}, {"servers", std::move(servers)}};
    };
    auto answer = co_await ServerApi(m_transport).list();
    if (!answer) co_return answerWith(500, QStringLiteral("Failed to get servers: ") + answer.error().message, nullptr);
    if (answer->code != 0) co_return answerWith(answer->code, messageOr(*answer, "Failed to get servers"), nullptr);
    co_return answerWith(0, QStringLiteral("Servers retrieved successfully"), writeAll(answer->data.value_or(QList<Server>())));
}

// Fetches the rule once and then answers from m_publicRule, which this method neither expires nor
// refreshes. Failed fetches are not kept, so the next call asks again.
QCoro::Task<Json> ApiService::fetchPublicRule() {
    // A copy: returning the held map itself would move it out.
    if (m_publicRule) co_return Json(*m_publicRule);
    auto answer = co_await PublicInfoApi(m_transport).rule();
    if (!answer) co_return make(500, QStringLiteral("Failed to get rule: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Failed to get rule"));
    auto prices = tableOf(*answer->data, "display_prices");
    auto priceIds = tableOf(*answer->data, "subscription_price_ids");
    // Both tables are checked before a member is assigned. If "display_prices" reads well and
    // "subscription_price_ids" does not, the call fails and neither price table has changed.
    if (!prices || !priceIds) co_return make(500, QStringLiteral("Failed to get rule: ") + (!prices ? prices : priceIds).error().message);
    m_displayPriceTable = *prices;
    m_subscriptionPriceIdTable = *priceIds;
    m_publicRule = make(0, QStringLiteral("Rule retrieved"), *answer->data);
    co_return Json(*m_publicRule);
}

QCoro::Task<Json> ApiService::fetchLegalDocuments() {
    auto answer = co_await PublicInfoApi(m_transport).legal();
    if (!answer) co_return make(500, QStringLiteral("Failed to get legal documents: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Failed to get legal documents"));
    // The single document is wrapped in an array of one, giving {"legals": [document]}.
    co_return make(0, QStringLiteral("Legal documents retrieved"), Json{{"legals", Json::array({answer->data->toJson()})}});
}

// Needs a token, like claimBonus. The star count is sent as given, with no range check at this
// level.
QCoro::Task<Json> ApiService::submitRating(qint64 stars) {
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return withStatus(401, QStringLiteral("Not authenticated"));
    auto answer = co_await RatingApi(m_transport).submit(stars);
    if (!answer) co_return withStatus(500, QStringLiteral("Failed to submit rating: ") + answer.error().message);
    if (answer->code != 0) co_return withStatus(answer->code, messageOr(*answer, "Failed to submit rating"));
    co_return withStatus(0, QStringLiteral("Rating submitted successfully"), answer->data ? answer->data->toJson() : Json(nullptr));
}

QCoro::Task<Json> ApiService::fetchRating() {
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return withStatus(401, QStringLiteral("Not authenticated"));
    auto answer = co_await RatingApi(m_transport).get();
    if (!answer) co_return withStatus(500, QStringLiteral("Failed to get rating: ") + answer.error().message);
    if (answer->code != 0) co_return withStatus(answer->code, messageOr(*answer, "Failed to get rating"));
    // An answer with code 0 and no data is still a success here, with null in place of the rating.
    co_return withStatus(0, QStringLiteral("Rating retrieved successfully"), answer->data ? answer->data->toJson() : Json(nullptr));
}

}  // namespace qm
