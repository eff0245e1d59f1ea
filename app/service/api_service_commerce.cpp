// The service's orders and wallet, with the last-good order list.
#include "app/service/api_service.h"

#include "app/service/order_api.h"
#include "app/service/service_result.h"
#include "app/service/wallet_api.h"
#include "common/log.h"

namespace qm {
namespace {

using namespace service_result;

const Logger kLog(QStringLiteral("[ApiService] "));

}  // namespace

// The token test comes after the session load, so it fails only if storage supplied no token
// either. Without one the call ends with 401 and sends nothing.
QCoro::Task<Json> ApiService::fetchWallet() {
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, kAuthenticationRequired);
    auto answer = co_await WalletApi(m_transport).get();
    if (!answer) co_return make(500, QStringLiteral("Failed to get wallet info: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Failed to get wallet info"));
    co_return make(0, QStringLiteral("Wallet info retrieved"), answer->data->toJson());
}

QCoro::Task<Json> ApiService::fetchWalletTransactions() {
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, kAuthenticationRequired);
    auto answer = co_await WalletApi(m_transport).transactions();
    if (!answer) co_return make(500, QStringLiteral("Failed to get transactions: ") + answer.error().message);
    if (answer->code != 0 || !answer->data) co_return make(answer->code, messageOr(*answer, "Failed to get transactions"));
    co_return make(0, QStringLiteral("Transactions retrieved"), answer->data->toJson());
}

// Returns the new list when the fetch succeeds and falls back on m_orders when it does not.
// Results built from the held list after a failed fetch are marked with fromCache.
QCoro::Task<Json> ApiService::fetchOrders() {
    const auto listData = [](const std::vector<Json>& orders, bool fromCache) {
        // The total is the number of orders in this list, not a figure from the answer; offset and
        // limit are fixed. With three held orders the data says total 3, offset 0, limit 50.
        Json data{{"orders", Json(orders)}, {"total", static_cast<qint64>(orders.size())}, {"offset", 0}, {"limit", 50}};
        if (fromCache) data["fromCache"] = true;
        return data;
    };
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, kAuthenticationRequired, listData(m_orders, false));

    auto answer = co_await OrderApi(m_transport).list();
    if (!answer) {
        // With orders in hand, a request that brought no answer is reported as code 0, so
        // fromCache is what tells the caller that the list is old. With none in hand it is code
        // 500 and an empty list.
        if (!m_orders.empty()) co_return make(0, QStringLiteral("Orders retrieved from cache"), listData(m_orders, true));
        co_return make(500, QStringLiteral("Failed to fetch orders: ") + answer.error().message, listData({}, false));
    }
    // Rate limiting keeps its 429 even though the held orders are attached. With no held orders,
    // control falls through to the general failure at the end.
    if (answer->isRateLimited() && !m_orders.empty()) co_return make(429, kRateLimited, listData(m_orders, true));
    if (answer->code == 0 && answer->data) {
        // The old list is dropped only once a good answer is in hand, and the announcement waits
        // until the new list is complete.
        m_orders.clear();
        for (const auto& order : *answer->data) m_orders.push_back(order.toJson());
        announceOrders();
        co_return make(0, QStringLiteral("Orders retrieved successfully"), listData(m_orders, false));
    }
    const QString message = messageOr(*answer, "Failed to fetch orders");
    if (!m_orders.empty()) co_return make(answer->code, message, listData(m_orders, true));
    co_return make(answer->code, message);
}

QCoro::Task<Json> ApiService::cancelOrder(QString orderId) {
    loadStoredSession();
    syncTokenToTransport();
    if (!m_token) co_return make(401, kAuthenticationRequired);
    auto answer = co_await OrderApi(m_transport).cancel(orderId);
    if (!answer) {
        kLog.debug(QStringLiteral("Cancel order request failed"));
        co_return make(500, QStringLiteral("Failed to cancel order"));
    }
    if (answer->code != 0) co_return make(answer->code, messageOr(*answer, "Failed to cancel order"));
    // The held list is searched after the wait, so it is the current one. An order whose id is
    // missing or not a string never matches and keeps its old status until the next fetch.
    const auto kept = std::find_if(m_orders.begin(), m_orders.end(), [&](const Json& order) {
        const auto id = order.find("id");
        return id != order.end() && id->is_string() && QString::fromStdString(id->get<std::string>()) == orderId;
    });
    if (kept != m_orders.end()) {
        (*kept)["status"] = "cancelled";
        // Announced only if a held order was changed; cancelling an order that is not in the list
        // still succeeds.
        announceOrders();
    }
    co_return make(0, QStringLiteral("Order cancelled successfully"));
}

}  // namespace qm
