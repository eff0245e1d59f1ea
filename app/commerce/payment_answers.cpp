/*
 * Reads the answers of the payment service, the card processor and the store into typed values,
 * and sorts payment statuses and addresses. The functions share no state. Those that return a
 * Result stop at the first error and hand it on, while the transaction reader skips entries it
 * cannot use.
 */
#include "app/commerce/payment_answers.h"

#include "common/base64.h"
#include "common/utf8.h"
#include "platform/toolkit/value.h"

#include <QUrl>

namespace qm {

Result<PaymentAnswer> readPaymentAnswer(const Json& data) {
    if (!data.is_object()) return Error::format(QStringLiteral("payment answer is not an object"));
    PaymentAnswer answer;
    auto id = readOptionalInt(data, "id");
    if (!id) return id.error();
    answer.paymentId = *id;
    auto status = readOptionalText(data, "status");
    if (!status) return status.error();
    // A missing status becomes empty text, which counts as neither final nor failed below.
    answer.status = status->value_or(QString());
    auto redirect = readOptionalText(data, "redirect_url");
    if (!redirect) return redirect.error();
    answer.redirectUrl = *redirect;
    auto discount = readOptionalInt(data, "promo_discount");
    if (!discount) return discount.error();
    answer.promoDiscount = *discount;
    return answer;
}

bool isFinalPaymentStatus(const QString& status) {
    return status == QLatin1String("succeeded") || status == QLatin1String("completed");
}

// Both spellings of cancelled are accepted. The match is exact, so a status such as "pending" is
// neither failed nor final.
bool isFailedPaymentStatus(const QString& status) {
    return status == QLatin1String("failed") || status == QLatin1String("canceled") || status == QLatin1String("cancelled");
}

bool isCheckoutAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

Result<QString> decodeCardProcessorKey(const QString& pk) {
    static const QString kPublishablePrefix = QStringLiteral("pk_");
    auto bytes = decodeBase64(QStringView(pk));
    if (!bytes) return bytes.error();
    auto text = decodeUtf8(*bytes);
    if (!text) return text.error();
    // The key goes into a header: only visible ASCII, so it cannot add lines of its own.
    for (const QChar c : *text) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) return Error::format(QStringLiteral("card processor key holds a character a header cannot carry"));
    }
    // Added only when absent: "YWJj" decodes to "abc" and becomes "pk_abc", while text that
    // already starts with the prefix is left alone.
    if (!text->startsWith(kPublishablePrefix)) text->prepend(kPublishablePrefix);
    return *text;
}

Result<CardTokenAnswer> readCardTokenAnswer(int status, QByteArrayView body) {
    auto json = parseJson(body);
    if (!json) return json.error();
    if (!json->is_object()) return Error::format(QStringLiteral("card processor answer is not an object"));
    CardTokenAnswer answer{status, std::nullopt, std::nullopt};
    // Only 200 must carry a token. Any other status is still returned as an answer, not an error,
    // with the processor's message when there is one.
    if (status == 200) {
        auto id = readText(*json, "id");
        if (!id || id->isEmpty()) return Error::format(QStringLiteral("card processor answer has no token"));
        answer.token = *id;
        return answer;
    }
    if (const auto error = json->find("error"); error != json->end() && error->is_object()) {
        // Three tests in turn: the field was readable, it is present, and it is not empty.
        if (auto message = readOptionalText(*error, "message"); message && *message && !(*message)->isEmpty()) {
            answer.errorMessage = **message;
        }
    }
    return answer;
}

QList<StoreTransaction> readUnfinishedTransactions(const toolkit::Value& answer) {
    QList<StoreTransaction> transactions;
    const toolkit::Value::List* list = answer.list();
    // An answer that is not a list gives the same empty result as a list with no entries.
    if (!list) return transactions;
    for (const toolkit::Value& entry : *list) {
        const auto id = entry.value(QStringLiteral("transactionId")).string();
        const auto product = entry.value(QStringLiteral("productId")).string();
        // An empty product id is let through; an empty transaction id is not.
        if (id && product && !id->isEmpty()) transactions.push_back({*id, *product});
    }
    return transactions;
}

}  // namespace qm
