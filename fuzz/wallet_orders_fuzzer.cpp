// The wallet, its transactions, orders and the withdrawal answer, as the commerce endpoints
// send them: any bytes read through the envelope end in a model or an error, and a model
// written back reads back as the same model.
#include "app/service/api_response.h"
#include "app/service/commerce_models.h"
#include "common/json.h"

#include <cstdint>
#include <cstdlib>

namespace {

using qm::Json;

// toJson of what was read must read again, to the same JSON.
template <typename Model>
void roundTrip(const Json& data) {
    const auto model = Model::fromJson(data);
    if (!model) return;
    const Json written = model->toJson();
    const auto again = Model::fromJson(written);
    if (!again || again->toJson() != written) std::abort();
}

void readModels(const Json& data) {
    roundTrip<qm::Wallet>(data);
    roundTrip<qm::WalletTransactionsPage>(data);
    roundTrip<qm::Order>(data);
    (void)qm::listReader<qm::Order>(QStringLiteral("orders"), &qm::Order::fromJson)(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed) return 0;
    // The withdrawal's answer is the envelope with its data as sent.
    (void)qm::readEnvelope(*parsed, [](const Json& value) -> qm::Result<std::any> { return std::any(value); });
    const qm::DataReader<std::any> reader = [](const Json& value) -> qm::Result<std::any> {
        readModels(value);
        return std::any();
    };
    if (parsed->is_object()) (void)qm::readEnvelope(*parsed, reader);
    readModels(*parsed);
    return 0;
}
