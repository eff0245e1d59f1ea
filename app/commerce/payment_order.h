#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// The order the sheet pays for, and what the service and the store said of it.
struct PaymentOrder {
    std::optional<QString> id;
    QStringList paymentMethods;
    std::optional<QString> cardProcessorKey;
    std::optional<qint64> paymentId;
    std::optional<QString> redirectUrl;
    // A store transaction the store has charged and the service has not yet credited: its
    // order is never cancelled, and "Try Again" sends it again.
    std::optional<QString> heldTransaction;
    bool paid = false;
    bool cancelling = false;
    int cancelFailures = 0;

    // Before the next order: what the last one was told goes; its id goes only with its
    // cancellation, and a held transaction or a cancellation under way stays.
    void startOver();
};

// Where "Continue" leads for the chosen method: a code that covers the whole price is paid
// by a plain request whatever the method.
enum class PaymentRoute { cardForm, store, request };
PaymentRoute paymentRoute(const QString& method, bool coversAll);

}  // namespace qm
