// The service's answers: any bytes read through the envelope and every model reader end in a
// value or an error, never a crash, a hang or a thrown type error.
#include "app/service/api_response.h"
#include "app/service/auth_models.h"
#include "app/service/charset.h"
#include "app/service/commerce_models.h"
#include "app/service/device_list.h"
#include "app/service/membership.h"
#include "app/service/public_models.h"
#include "app/service/referral_models.h"
#include "app/service/shop_models.h"
#include "app/service/ticket_models.h"
#include "app/service/user.h"
#include "common/json.h"

#include <cstdint>
#include <iterator>

namespace {

using qm::Json;

// Each reader gets the same value whether or not its shape fits, so readers also meet missing keys
// and wrong types. Results are dropped: the run fails only if a reader crashes, hangs or lets an
// exception escape.
void readModels(const Json& data) {
    (void)qm::AuthToken::fromJson(data);
    (void)qm::Order::fromJson(data);
    (void)qm::Wallet::fromJson(data);
    (void)qm::WalletTransactionsPage::fromJson(data);
    (void)qm::readRule(data);
    (void)qm::LegalDocument::fromJson(data);
    (void)qm::readLegalAnswer(data);
    (void)qm::Rating::fromJson(data);
    (void)qm::Plan::fromJson(data);
    (void)qm::readPlanPage(data);
    (void)qm::Bonus::fromJson(data);
    (void)qm::readBonusList(data);
    (void)qm::Server::fromJson(data);
    (void)qm::TicketResponse::fromJson(data);
    (void)qm::SupportTicket::fromJson(data);
    (void)qm::Notice::fromJson(data);
    (void)qm::ReferralCode::fromJson(data);
    (void)qm::Referral::fromJson(data);
    (void)qm::Downline::fromJson(data);
    (void)qm::Commission::fromJson(data);
    (void)qm::CommissionPage::fromJson(data);
    (void)qm::CommissionStats::fromJson(data);
    (void)qm::UserDevice::fromJson(data);
    (void)qm::User::fromJson(data);
    (void)qm::TrafficUsage::fromJson(data);
    (void)qm::Membership::fromJson(data);
    (void)qm::Device::fromJson(data);
    (void)qm::DeviceList::fromJson(data);
    (void)qm::readDeviceLimit(data);
}

}  // namespace

// The body's length picks the content type it is read by, so every seed stays a whole answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QByteArray contentTypes[] = {"application/json", "application/json; charset=us-ascii",
                                              "text/plain; charset=iso-8859-1", ""};
    // Wraps the fuzzer's buffer without copying, so body is valid only during this call.
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A 5-byte body gives 5 % 4 = 1, the us-ascii type; a 4-byte one gives 0, plain JSON.
    const auto bytes = qm::utf8Body(body, contentTypes[size % std::size(contentTypes)]);
    if (!bytes) return 0;
    const auto parsed = qm::parseJson(*bytes);
    if (!parsed) return 0;
    (void)qm::readEnvelope(*parsed, {});
    // Returns an empty std::any, which Result holds as a success, so the models can be run from
    // inside readEnvelope() without choosing one model type.
    const qm::DataReader<std::any> reader = [](const Json& value) -> qm::Result<std::any> {
        readModels(value);
        return std::any();
    };
    if (parsed->is_object()) (void)qm::readEnvelope(*parsed, reader);
    readModels(*parsed);
    // Tries the direct children too: for [{}, 2] the readers run on the array, then on {} and on
    // 2. For an object the loop yields its values, not its keys. A scalar is left out because
    // iterating it would yield the same scalar again.
    if (parsed->is_structured()) {
        for (const auto& item : *parsed) readModels(item);
    }
    return 0;
}
