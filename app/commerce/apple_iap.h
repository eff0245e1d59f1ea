#pragma once

#include "app/commerce/payment_answers.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace qm::toolkit {
class BinaryMessenger;
class MethodChannel;
class Value;
}  // namespace qm::toolkit

namespace qm {

// The app's one client of the host's store channel. Every failure of the channel comes back
// as false, none or an empty list; outside the store build the channel is never touched.
class AppleIAP {
public:
    static inline const QString kChannel = QStringLiteral("com.tarbeck.quillmoor/storekit");

    AppleIAP(toolkit::BinaryMessenger& messenger, std::function<bool()> isStoreBuild);
    ~AppleIAP();

    bool isInitialized() const { return m_initialized; }
    bool isStoreBuild() const { return m_isStoreBuild(); }

    QCoro::Task<bool> initialize();
    // The transaction id, or none when the user cancelled, the purchase is pending or failed.
    QCoro::Task<std::optional<QString>> purchase(QString productId);
    // True once the store has finished it; the app asks only after the service credited it.
    QCoro::Task<bool> finishTransaction(QString transactionId);
    QCoro::Task<QList<StoreTransaction>> unfinishedTransactions();

private:
    std::unique_ptr<toolkit::MethodChannel> m_channel;
    std::function<bool()> m_isStoreBuild;
    bool m_initialized = false;
};

}  // namespace qm
