/*
 * Three calls share the path "/wallet" and differ by verb: GET reads the wallet, POST its
 * transactions, and PUT asks for a withdrawal. Each requires authentication and returns the
 * transport's task directly, without being a coroutine itself.
 */
#include "app/service/wallet_api.h"

namespace qm {

QCoro::Task<Result<ApiResponse<Wallet>>> WalletApi::get() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<Wallet>(QStringLiteral("/wallet"), &Wallet::fromJson, QStringLiteral("GET"), std::move(options));
}

QCoro::Task<Result<ApiResponse<WalletTransactionsPage>>> WalletApi::transactions() {
    RequestOptions options;
    options.requiresAuth = true;
    return m_transport.sendRequest<WalletTransactionsPage>(QStringLiteral("/wallet"), &WalletTransactionsPage::fromJson,
                                                           QStringLiteral("POST"), std::move(options));
}

QCoro::Task<Result<ApiResponse<Json>>> WalletApi::withdraw(WithdrawalRequest request) {
    RequestOptions options;
    options.requiresAuth = true;
    // Marks the request as unfit for repetition; the two reads leave this option at its default.
    options.idempotent = Idempotent::No;
    options.body = request.toJson();
    return m_transport.sendJson(QStringLiteral("/wallet"), QStringLiteral("PUT"), std::move(options));
}

}  // namespace qm
