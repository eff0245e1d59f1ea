/*
 * Answers App's store calls over a method channel. setup() routes each call to handleCall(), which
 * either answers at once or starts a detached coroutine that awaits the store and replies later.
 * The coroutines take ids and reply by value because handleCall() can return before they end, and
 * after a co_await they touch no member, since the bridge may be gone by then. A verified purchase
 * is left unfinished: App gets its id from purchase() or unfinishedTransactions() and closes it
 * with finishTransaction().
 */
#include "macos/host/store_kit_bridge.h"

#include "common/async.h"
#include "common/log.h"

#include <QPointer>
#include <QRegularExpression>

namespace qm {

namespace {

using toolkit::MethodReply;
using toolkit::Value;

const Logger kLog(QStringLiteral("[StoreKitBridge] "));
const QString kAvailabilityProbe = QStringLiteral("__storekit_availability_check__");

// None when the arguments are not a map or the id is not text; an empty text is not refused here.
std::optional<QString> productIdOf(const Value& arguments) {
    if (!arguments.map()) return std::nullopt;
    return arguments.value(QStringLiteral("productId")).string();
}

// Transaction ids cross the channel as decimal text, as "purchase" answers them.
std::optional<std::uint64_t> transactionIdOf(const Value& arguments) {
    if (!arguments.map()) return std::nullopt;
    const auto text = arguments.value(QStringLiteral("transactionId")).string();
    // Digits only, since toULongLong() alone would also take text such as "+5" or " 5".
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    if (!text || !digits.match(*text).hasMatch()) return std::nullopt;
    // Twenty digits can still overflow: 18446744073709551615 is the largest id that fits, and
    // 18446744073709551616 matches the pattern but leaves `ok` false.
    bool ok = false;
    const std::uint64_t id = text->toULongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

QString decimal(std::uint64_t id) { return QString::number(qulonglong(id)); }

}  // namespace

StoreKitBridge::StoreKitBridge(storekit::Store& store, QObject* parent) : QObject(parent), m_store(store) {}

StoreKitBridge::~StoreKitBridge() {
    if (m_methodChannel) m_methodChannel->setMethodCallHandler({});
}

void StoreKitBridge::setup(toolkit::BinaryMessenger& binaryMessenger) {
    m_methodChannel.emplace(channelName, binaryMessenger);
    // A guarded pointer: a call that reaches the handler after the bridge is destroyed does
    // nothing instead of using a dangling `this`.
    const QPointer<StoreKitBridge> self(this);
    m_methodChannel->setMethodCallHandler([self](const toolkit::MethodCall& call, MethodReply reply) {
        if (self) self->handleCall(call, reply);
    });
}

void StoreKitBridge::handleCall(const toolkit::MethodCall& call, const MethodReply& reply) {
    const QString& method = call.method;
    if (method == QLatin1String("isAvailable")) return detach(isAvailable(reply), "isAvailable");
    if (method == QLatin1String("unfinishedTransactions")) return unfinishedTransactions(reply);
    if (method == QLatin1String("finishTransaction")) {
        const auto id = transactionIdOf(call.arguments);
        if (!id) return reply.error(QStringLiteral("INVALID_ARGS"), QStringLiteral("transactionId is required"));
        return detach(finishTransaction(*id, reply), "finishTransaction");
    }
    // The name is checked before the arguments, so an unknown method answers notImplemented
    // whatever it carries, and the three product methods share one productId check. A new method
    // that takes a product must be added here as well as to the dispatch below, whose last line
    // takes whatever is left.
    const bool takesProduct = method == QLatin1String("queryProduct") || method == QLatin1String("purchase") ||
                              method == QLatin1String("isProductAvailable");
    if (!takesProduct) return reply.notImplemented();
    const auto productId = productIdOf(call.arguments);
    if (!productId) return reply.error(QStringLiteral("INVALID_ARGS"), QStringLiteral("productId is required"));
    if (method == QLatin1String("queryProduct")) return detach(queryProduct(*productId, reply), "queryProduct");
    if (method == QLatin1String("purchase")) return detach(purchase(*productId, reply), "purchase");
    detach(isProductAvailable(*productId, reply), "isProductAvailable");
}

// Answers whether the store could be asked at all; an empty answer still means it is there.
QCoro::Task<> StoreKitBridge::isAvailable(MethodReply reply) {
    // Built before the co_await: g++ 12 mishandles temporaries inside one.
    const QStringList ids{kAvailabilityProbe};
    const auto probed = co_await m_store.products(ids);
    reply.success(probed.has_value());
}

QCoro::Task<> StoreKitBridge::queryProduct(QString productId, MethodReply reply) {
    const QStringList ids{productId};
    const auto products = co_await m_store.products(ids);
    if (!products) {
        kLog.error(QStringLiteral("queryProduct error: ") + products.error().message);
        co_return reply.error(QStringLiteral("QUERY_ERROR"), products.error().message);
    }
    // No match is not a failure here: App gets an empty success, whereas purchase() answers
    // PRODUCT_NOT_FOUND in the same case.
    if (products->isEmpty()) co_return reply.success();
    const storekit::Product& product = products->first();
    reply.success(Value::Map{{QStringLiteral("id"), product.id},
                             {QStringLiteral("price"), product.displayPrice},
                             {QStringLiteral("title"), product.displayName},
                             {QStringLiteral("description"), product.description}});
}

// Awaits twice, because the store buys a product object and the id must first be looked up. Each
// path replies once: the transaction id as decimal text for a verified purchase, an empty success
// when it was cancelled, is pending or ended in an unknown way, and an error otherwise.
QCoro::Task<> StoreKitBridge::purchase(QString productId, MethodReply reply) {
    storekit::Store& store = m_store;  // the store outlives the bridge; `this` may not
    const QStringList ids{productId};
    const auto products = co_await store.products(ids);
    if (!products) {
        kLog.error(QStringLiteral("Purchase error: ") + products.error().message);
        co_return reply.error(QStringLiteral("PURCHASE_ERROR"), products.error().message);
    }
    if (products->isEmpty()) {
        kLog.error(QStringLiteral("Product not found: ") + productId);
        co_return reply.error(QStringLiteral("PRODUCT_NOT_FOUND"), QStringLiteral("Product not found: ") + productId);
    }
    const auto result = co_await store.purchase(products->first());
    if (!result) {
        kLog.error(QStringLiteral("Purchase error: ") + result.error().message);
        co_return reply.error(QStringLiteral("PURCHASE_ERROR"), result.error().message);
    }
    using Kind = storekit::PurchaseResult::Kind;
    switch (result->kind) {
    case Kind::Success: {
        const storekit::VerificationResult& verification = *result->verification;
        if (!verification.isVerified()) {
            kLog.error(QStringLiteral("Purchase unverified: ") + *verification.verificationError);
            co_return reply.error(QStringLiteral("VERIFICATION_FAILED"),
                                  QStringLiteral("Transaction verification failed: ") + *verification.verificationError);
        }
        // Left unfinished: App finishes it once the service has credited it.
        kLog.info(QStringLiteral("Purchase completed"));
        co_return reply.success(decimal(verification.transaction.id));
    }
    case Kind::UserCancelled: kLog.info(QStringLiteral("Purchase cancelled by user")); break;
    case Kind::Pending: kLog.info(QStringLiteral("Purchase pending")); break;
    case Kind::Unknown: kLog.info(QStringLiteral("Unknown purchase result")); break;
    }
    reply.success();
}

QCoro::Task<> StoreKitBridge::isProductAvailable(QString productId, MethodReply reply) {
    const QStringList ids{productId};
    const auto products = co_await m_store.products(ids);
    if (!products) {
        kLog.error(QStringLiteral("isProductAvailable error: ") + products.error().message);
        // A failed query is answered as "not available", not as an error; the cause goes only to
        // the log.
        co_return reply.success(false);
    }
    reply.success(!products->isEmpty());
}

// A transaction the store does not know gets its own error code and no log line; other failures
// are logged and answered as FINISH_ERROR.
QCoro::Task<> StoreKitBridge::finishTransaction(std::uint64_t transactionId, MethodReply reply) {
    const auto finished = co_await m_store.finish(transactionId);
    if (finished) co_return reply.success(true);
    if (finished.error().kind == Error::Kind::NotFound)
        co_return reply.error(QStringLiteral("TRANSACTION_NOT_FOUND"), QStringLiteral("Transaction not found: ") + decimal(transactionId));
    kLog.error(QStringLiteral("finishTransaction error: ") + finished.error().message);
    reply.error(QStringLiteral("FINISH_ERROR"), finished.error().message);
}

// Has no co_await, so the reply is sent before handleCall() returns. Unverified transactions are
// left out without a word: an empty list can mean that none exist or that none could be verified.
void StoreKitBridge::unfinishedTransactions(const MethodReply& reply) const {
    Value::List list;
    for (const auto& result : m_store.unfinishedTransactions()) {
        // Only what the store vouches for may be credited.
        if (!result.isVerified()) continue;
        list.emplace_back(Value::Map{{QStringLiteral("transactionId"), decimal(result.transaction.id)},
                                     {QStringLiteral("productId"), result.transaction.productId}});
    }
    reply.success(std::move(list));
}

}  // namespace qm
