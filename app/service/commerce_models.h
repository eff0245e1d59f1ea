#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Orders and the wallet as the commerce endpoints send them. Amounts are cents.
namespace qm {

struct Order {
    QString id;
    QString productId;
    std::int64_t amount = 1;
    QString status = QStringLiteral("pending");
    QStringList paymentMethods;
    std::optional<QString> pk;
    std::optional<std::int64_t> createdAt;
    std::optional<std::int64_t> updatedAt;

    static Result<Order> fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;
    // Orders are the same order when their ids are.
    bool operator==(const Order& other) const { return id == other.id; }
};

Json orderCreateRequest(const QString& productId, std::int64_t amount);

struct Wallet {
    QString id;
    std::int64_t balance = 0;
    std::int64_t heldBalance = 0;
    std::int64_t availableBalance = 0;
    std::optional<std::int64_t> nextAvailableAt;
    QString currency;
    QString status;

    static Result<Wallet> fromJson(const Json& json);
    // Both held keys carry heldBalance.
    Json toJson() const;
};

struct WalletTransactionsPage {
    QString walletId;
    std::int64_t balance = 0;
    QString currency;
    Json transactions = Json::array();

    static Result<WalletTransactionsPage> fromJson(const Json& json);
    Json toJson() const;
};

struct WithdrawalRequest {
    QString name;
    QString account;
    QString address;
    QString city;
    QString post;
    QString targetCurrency;

    Json toJson() const;
};

}  // namespace qm
