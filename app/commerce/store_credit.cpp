/*
 * Turns a purchase made in the store into a paid order at the service. creditStoreTransaction()
 * handles one transaction: it pays the order with it, judges the answer, and only after a final
 * status finishes it in the store. resendUnfinishedStoreTransactions() goes through what the store
 * still lists, finds or creates the order for each and sends it the same way. The ledger links the
 * two across runs by keeping the order of a transaction, and its claims keep a transaction from
 * being sent twice at once.
 */
#include "app/commerce/store_credit.h"

#include "app/commerce/apple_iap.h"
#include "app/commerce/payment_answers.h"
#include "app/commerce/plan_cards.h"
#include "app/commerce/store_purchase_ledger.h"
#include "app/service/api_provider.h"
#include "app/service/api_transport.h"
#include "app/service/model_json.h"
#include "app/service/order_api.h"
#include "app/service/payment_api.h"
#include "app/commerce/payment_log.h"

namespace qm {
namespace {

const QString kAppleMethod = QStringLiteral("apple");

// Ends a resend run however its coroutine ends.
struct RunningFlag {
    bool& flag;
    explicit RunningFlag(bool& f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
};

// The plan whose store product is `productId`, ordered once.
QCoro::Task<std::optional<QString>> orderForStoreProduct(ApiTransport& transport, QPointer<ApiProvider> provider, QString authToken,
                                                         QString productId) {
    if (provider && provider->products().empty()) {
        auto loading = provider->loadShop();
        co_await std::move(loading);
    }
    // The provider can vanish while the shop loads, so it is checked again before its products are
    // read.
    if (!provider) co_return std::nullopt;
    const std::optional<QString> planId = planSellingStoreProduct(provider->products(), productId);
    if (!planId || planId->isEmpty()) {
        paymentLog().debug(QStringLiteral("Apple IAP: no plan sells ") + productId);
        co_return std::nullopt;
    }
    auto preparing = preparePaymentTransport(transport, authToken);
    co_await std::move(preparing);
    auto creating = OrderApi(transport).create(*planId, 1);
    const auto created = co_await std::move(creating);
    // No answer, a code other than 0 and an answer without data all mean no order. The transaction
    // then stays unfinished in the store, and a later run tries again.
    if (!created || created->code != 0 || !created->data) co_return std::nullopt;
    co_return created->data->id;
}

}  // namespace

std::optional<QString> planSellingStoreProduct(const Json& plans, const QString& productId) {
    // An empty identifier is turned away here, since it would equal the empty "apple_sku" text of
    // some plan.
    if (!plans.is_array() || productId.isEmpty()) return std::nullopt;
    // The shop buys the table's identifier of a plan it names; older purchases may carry the
    // service's own identifier, so that is looked at next.
    for (const Json& plan : plans) {
        // The passes are separate so that a match by name wins wherever it stands: if the first
        // plan has "apple_sku" X and the second one's name maps to X, the second is returned.
        if (plan.is_object() && storeProductId(model::anyText(plan, "name")) == productId) return model::anyText(plan, "id");
    }
    for (const Json& plan : plans) {
        if (plan.is_object() && model::anyText(plan, "apple_sku") == productId) return model::anyText(plan, "id");
    }
    return std::nullopt;
}

QCoro::Task<> preparePaymentTransport(ApiTransport& transport, QString authToken) {
    if (!transport.hasEndpoint()) {
        auto finding = transport.ensureEndpoint();
        co_await std::move(finding);
    }
    transport.setAuthToken(std::move(authToken));
    transport.setRoomId();
}

QCoro::Task<StoreCredit> creditStoreTransaction(StoreCreditServices services, QString authToken, QString transactionId,
                                                QString orderId, std::optional<QString> promoCode) {
    auto preparing = preparePaymentTransport(services.transport, authToken);
    co_await std::move(preparing);
    paymentLog().debug(u"Apple IAP: Sending to backend for verification");
    auto paying = PaymentApi(services.transport).pay(kAppleMethod, orderId, promoCode, transactionId);
    const auto answer = co_await std::move(paying);
    StoreCredit credit;
    // Without an answer the outcome keeps its default, `failed`, and the transaction is left as it
    // is in the store.
    if (!answer) {
        paymentLog().debug(QStringLiteral("Apple IAP error: ") + answer.error().message);
        credit.message = answer.error().message;
        co_return credit;
    }
    // Read before the code is judged, so that a refused payment also carries its status. Missing
    // data reads as an empty answer, and an unreadable one gives an empty status.
    const auto read = answer->data ? readPaymentAnswer(*answer->data) : Result<PaymentAnswer>(PaymentAnswer{});
    credit.code = answer->code;
    credit.message = answer->message;
    credit.status = read ? read->status : QString();
    paymentLog().debug(QStringLiteral("Apple IAP: Backend response: success=%1, status=%2").arg(yesNo(answer->code == 0), credit.status));
    // Code 0 without data counts as refused too, as there is no status to show that the payment is
    // final.
    if (answer->code != 0 || !answer->data) {
        credit.outcome = StoreCredit::Outcome::refused;
        co_return credit;
    }
    if (!isFinalPaymentStatus(credit.status)) {
        credit.outcome = StoreCredit::Outcome::unverified;
        co_return credit;
    }
    // Credited: from here on the purchase is the service's; finishing it only tidies the store.
    credit.outcome = StoreCredit::Outcome::credited;
    auto finishing = services.store.finishTransaction(transactionId);
    // The ledger entry goes only after the store has finished the transaction. If finishing fails,
    // the store lists it again, and the kept entry sends the next run to the same order instead of
    // a new one.
    if (co_await std::move(finishing)) {
        auto forgetting = services.ledger.forget(transactionId);
        const auto forgotten = co_await std::move(forgetting);
        Q_UNUSED(forgotten);
    }
    paymentLog().debug(QStringLiteral("Apple IAP: confirmOrder: orderId=") + orderId);
    auto confirming = OrderApi(services.transport).confirm(orderId);
    const auto confirmed = co_await std::move(confirming);
    // The result is dropped because the outcome is already settled: a failed confirmation does not
    // undo the credit.
    Q_UNUSED(confirmed);
    co_return credit;
}

QCoro::Task<int> resendUnfinishedStoreTransactions(StoreCreditServices services, QPointer<ApiProvider> provider) {
    // Shared by all callers in the process. Nothing is awaited between this test and the raising
    // of the flag below, so a second call on the same thread cannot slip in between.
    static bool running = false;
    if (running || !services.store.isStoreBuild() || !provider) co_return 0;
    const auto token = provider->authToken();
    if (!token) co_return 0;
    const RunningFlag runningFlag(running);
    auto listing = services.store.unfinishedTransactions();
    const QList<StoreTransaction> unfinished = co_await std::move(listing);
    int credited = 0;
    for (const StoreTransaction& transaction : unfinished) {
        // Someone else is sending this transaction now, so it is skipped, and it is not released
        // here because the claim is not ours.
        if (!services.ledger.claim(transaction.transactionId)) continue;
        auto entry = services.ledger.find(transaction.transactionId);
        if (!entry) {
            auto ordering = orderForStoreProduct(services.transport, provider, *token, transaction.productId);
            const auto orderId = co_await std::move(ordering);
            if (orderId) {
                entry = StorePurchaseLedger::Entry{*orderId, std::nullopt};
                // Remembered before paying: if the payment then fails, the next run finds this
                // order and does not create a second one.
                auto remembering = services.ledger.remember(transaction.transactionId, *entry);
                const auto remembered = co_await std::move(remembering);
                Q_UNUSED(remembered);
            }
        }
        if (entry) {
            paymentLog().debug(QStringLiteral("Apple IAP: sending an unfinished purchase again: orderId=") + entry->orderId);
            auto crediting = creditStoreTransaction(services, *token, transaction.transactionId, entry->orderId, entry->promoCode);
            const StoreCredit credit = co_await std::move(crediting);
            if (credit.outcome == StoreCredit::Outcome::credited) ++credited;
        }
        // Reached with and without an order, so that each transaction claimed in this loop can be
        // tried again later.
        services.ledger.release(transaction.transactionId);
    }
    // The membership is reloaded once for the whole run: with three unfinished transactions of
    // which two are credited, there is one reload and the answer is 2.
    if (credited > 0 && provider) {
        auto refreshing = provider->refreshMembership();
        co_await std::move(refreshing);
    }
    co_return credited;
}

}  // namespace qm
