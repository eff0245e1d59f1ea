#pragma once

#include "common/json.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace qm {

class ApiProvider;
class ApiTransport;
class AppleIAP;
class StorePurchaseLedger;

// Every payment call of the sheet first makes the transport ready: an API base (discovery
// when there is none yet), the signed-in token and the room id.
QCoro::Task<> preparePaymentTransport(ApiTransport& transport, QString authToken);

struct StoreCreditServices {
    ApiTransport& transport;
    AppleIAP& store;
    StorePurchaseLedger& ledger;
};

// How sending a store transaction to the service ended. Only `credited` finished it in the
// store; every other outcome leaves it unfinished, to be sent again later.
struct StoreCredit {
    enum class Outcome { credited, failed, refused, unverified };
    Outcome outcome = Outcome::failed;
    qint64 code = 0;
    QString message;
    QString status;
};

// Sends the transaction as the token of an "apple" payment of the order. Once the service
// answers code 0 with a final status it confirms the order, finishes the transaction in the
// store and forgets it in the ledger. Touches no view, so it completes after a sheet closed.
QCoro::Task<StoreCredit> creditStoreTransaction(StoreCreditServices services, QString authToken, QString transactionId,
                                                QString orderId, std::optional<QString> promoCode);

// The id of the plan the shop sells as store product `productId`: the first plan whose name
// has that identifier in the shop's table, else the first whose own "apple_sku" it is.
std::optional<QString> planSellingStoreProduct(const Json& plans, const QString& productId);

// Sends every unfinished store transaction to the service again (at start-up and when the
// shop opens): to the order the ledger names, else to a new order of the plan the store
// product belongs to. Does nothing outside the store build, without a sign-in, or while
// another run is going; answers how many transactions were credited.
QCoro::Task<int> resendUnfinishedStoreTransactions(StoreCreditServices services, QPointer<ApiProvider> provider);

}  // namespace qm
