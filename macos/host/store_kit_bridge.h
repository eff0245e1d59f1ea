#pragma once

#include "platform/storekit/store.h"
#include "platform/toolkit/method_channel.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace qm {

// The host's side of App's store channel "com.tarbeck.quillmoor/storekit" (contract in
// macos/host/README.md). A purchased transaction stays unfinished until App reports that the
// service credited it ("finishTransaction"); until then App finds it again through
// "unfinishedTransactions", also one that completed later than its purchase call.
class StoreKitBridge : public QObject {
    Q_OBJECT
public:
    explicit StoreKitBridge(storekit::Store& store = storekit::Store::shared(), QObject* parent = nullptr);
    ~StoreKitBridge() override;

    void setup(toolkit::BinaryMessenger& binaryMessenger);

    const QString channelName = QStringLiteral("com.tarbeck.quillmoor/storekit");

private:
    void handleCall(const toolkit::MethodCall& call, const toolkit::MethodReply& reply);
    QCoro::Task<> isAvailable(toolkit::MethodReply reply);
    QCoro::Task<> queryProduct(QString productId, toolkit::MethodReply reply);
    QCoro::Task<> purchase(QString productId, toolkit::MethodReply reply);
    QCoro::Task<> isProductAvailable(QString productId, toolkit::MethodReply reply);
    QCoro::Task<> finishTransaction(std::uint64_t transactionId, toolkit::MethodReply reply);
    void unfinishedTransactions(const toolkit::MethodReply& reply) const;

    storekit::Store& m_store;
    std::optional<toolkit::MethodChannel> m_methodChannel;
};

}  // namespace qm
