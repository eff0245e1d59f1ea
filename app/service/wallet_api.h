#pragma once

#include "app/service/api_transport.h"
#include "app/service/commerce_models.h"
#include "common/json.h"

#include <optional>

namespace qm {

// The wallet, its transactions and withdrawals.
class WalletApi {
public:
    explicit WalletApi(ApiTransport& transport) : m_transport(transport) {}

    QCoro::Task<Result<ApiResponse<Wallet>>> get();
    QCoro::Task<Result<ApiResponse<WalletTransactionsPage>>> transactions();
    // Moves money: sent once, never repeated after it left.
    QCoro::Task<Result<ApiResponse<Json>>> withdraw(WithdrawalRequest request);

private:
    ApiTransport& m_transport;
};

}  // namespace qm
