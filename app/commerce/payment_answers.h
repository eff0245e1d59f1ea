#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace qm::toolkit { class Value; }

// What the payment sheet reads of the answers it gets: the service's payment answers and the
// card processor key that comes with an order, the card processor's token answer and the
// host's list of unfinished store transactions.
namespace qm {

// The data of a payment request's answer. "id" and "promo_discount" must be integers when
// present; "status" and "redirect_url" texts.
struct PaymentAnswer {
    std::optional<qint64> paymentId;
    QString status;
    std::optional<QString> redirectUrl;
    std::optional<qint64> promoDiscount;
};
Result<PaymentAnswer> readPaymentAnswer(const Json& data);

// "succeeded" and "completed" are both a paid payment, in a payment answer and in a status check.
bool isFinalPaymentStatus(const QString& status);
bool isFailedPaymentStatus(const QString& status);

// A payment's "redirect_url" that may be shown as a QR code: an https address with a host.
bool isCheckoutAddress(const QString& url);

// The order's "pk": base64 of the key's UTF-8 text; "pk_" is put in front when missing.
Result<QString> decodeCardProcessorKey(const QString& pk);

// The processor's answer: with status 200 the card token, otherwise the processor's own
// message when it gave one.
struct CardTokenAnswer {
    int status = 0;
    std::optional<QString> token;
    std::optional<QString> errorMessage;
};

// A body that is not a JSON object, or a 200 without a text "id", is a Format error.
Result<CardTokenAnswer> readCardTokenAnswer(int status, QByteArrayView body);

// A verified store transaction that the app has not finished yet.
struct StoreTransaction {
    QString transactionId;
    QString productId;
    bool operator==(const StoreTransaction&) const = default;
};

// The entries of an "unfinishedTransactions" answer that carry both texts; others are skipped.
QList<StoreTransaction> readUnfinishedTransactions(const toolkit::Value& answer);

}  // namespace qm
