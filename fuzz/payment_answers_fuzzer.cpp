// libFuzzer entry for what the payment sheet reads from outside: any bytes, as a service
// answer, as the card processor's answer, as an order's processor key or as the host's list
// of unfinished store transactions, give a value or an error, never a crash.
#include "app/commerce/payment_answers.h"
#include "platform/toolkit/standard_codec.h"
#include "platform/toolkit/value.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    if (const auto json = qm::parseJson(bytes)) (void)qm::readPaymentAnswer(*json);
    (void)qm::readCardTokenAnswer(200, bytes);
    (void)qm::readCardTokenAnswer(402, bytes);
    (void)qm::decodeCardProcessorKey(QString::fromUtf8(bytes));
    if (const auto value = qm::toolkit::decodeValue(bytes)) (void)qm::readUnfinishedTransactions(*value);
    return 0;
}
