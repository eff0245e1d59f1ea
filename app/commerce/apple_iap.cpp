/*
 * Wraps a method channel to the host's store in coroutines that turn its answers into plain
 * values. Each call first asks isStoreBuild and returns early when it says no, then suspends until
 * the host replies. A successful initialize is remembered so that later calls skip the channel;
 * the other operations do not consult that flag. Purchasing and finishing are separate steps,
 * joined by the transaction id that purchase returns.
 */
#include "app/commerce/apple_iap.h"

#include "common/log.h"
#include "platform/toolkit/method_channel.h"

namespace qm {
namespace {

using toolkit::MethodResult;
using toolkit::Value;

const Logger kLog(QStringLiteral("[AppleIAP] "));

// Log text only: a value that is neither a string nor a boolean, a number for instance, also
// prints as "null".
QString textOf(const Value& value) {
    if (const auto text = value.string()) return *text;
    if (const auto flag = value.boolean()) return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

}  // namespace

AppleIAP::AppleIAP(toolkit::BinaryMessenger& messenger, std::function<bool()> isStoreBuild)
    : m_channel(std::make_unique<toolkit::MethodChannel>(kChannel, messenger)), m_isStoreBuild(std::move(isStoreBuild)) {}

// Defined here because the header only forward-declares MethodChannel, and unique_ptr needs the
// complete type to delete it.
AppleIAP::~AppleIAP() = default;

QCoro::Task<bool> AppleIAP::initialize() {
    if (!isStoreBuild()) {
        kLog.debug(u"Not an Apple platform");
        co_return false;
    }
    if (m_initialized) {
        kLog.debug(u"Already initialized, skipping");
        co_return true;
    }
    auto asking = m_channel->invokeMethod(QStringLiteral("isAvailable"));
    const MethodResult result = co_await std::move(asking);
    if (result.kind() == MethodResult::Kind::Error) {
        kLog.debug(QStringLiteral("Initialize error: ") + result.error().message);
        co_return false;
    }
    // Only an explicit true counts as available; a missing or non-boolean answer becomes false.
    const bool available = result.isSuccess() && result.value().boolean().value_or(false);
    kLog.debug(QStringLiteral("Store available: %1 (StoreKit 2)").arg(textOf(result.value())));
    // Set only on success, so after an error or an unavailable store the next initialize asks
    // again. This runs after the suspension, so the object must still be alive when the reply
    // comes.
    if (available) m_initialized = true;
    co_return available;
}

// The id is taken by value so that the coroutine owns its copy across the suspension.
QCoro::Task<std::optional<QString>> AppleIAP::purchase(QString productId) {
    if (!isStoreBuild()) {
        kLog.debug(u"Not Apple platform, cannot purchase");
        co_return std::nullopt;
    }
    kLog.debug(QStringLiteral("Starting purchase for: ") + productId);
    Value::Map arguments{{QStringLiteral("productId"), productId}};
    auto purchasing = m_channel->invokeMethod(QStringLiteral("purchase"), std::move(arguments));
    const MethodResult result = co_await std::move(purchasing);
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        kLog.debug(u"Purchase completed");
        // A success whose value is not a string also gives none, so callers must test the result
        // before using an id.
        co_return result.value().string();
    case MethodResult::Kind::Error:
        kLog.debug(QStringLiteral("Purchase error: %1 - %2").arg(result.error().code, result.error().message));
        co_return std::nullopt;
    // Both kinds mean that nobody answered the call, so they leave the switch for the shared log
    // line and result below.
    case MethodResult::Kind::NotImplemented:
    case MethodResult::Kind::MissingHandler:
        break;
    }
    kLog.debug(u"Purchase exception: the store channel is not served");
    co_return std::nullopt;
}

QCoro::Task<bool> AppleIAP::finishTransaction(QString transactionId) {
    if (!isStoreBuild()) co_return false;
    Value::Map arguments{{QStringLiteral("transactionId"), transactionId}};
    auto finishing = m_channel->invokeMethod(QStringLiteral("finishTransaction"), std::move(arguments));
    const MethodResult result = co_await std::move(finishing);
    if (!result.isSuccess()) {
        kLog.debug(QStringLiteral("Finish error: ") + result.error().code);
        co_return false;
    }
    // As in initialize, anything but an explicit true means not finished.
    co_return result.value().boolean().value_or(false);
}

QCoro::Task<QList<StoreTransaction>> AppleIAP::unfinishedTransactions() {
    if (!isStoreBuild()) co_return QList<StoreTransaction>();
    auto asking = m_channel->invokeMethod(QStringLiteral("unfinishedTransactions"));
    const MethodResult result = co_await std::move(asking);
    co_return readUnfinishedTransactions(result.value());
}

}  // namespace qm
