#include "app/account/account_records.h"

#include <cstdint>
#include <cstdlib>

// Reads any JSON value as the device list and as the legal documents: neither may crash, and
// every document kept must have both texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed) return 0;
    const auto devices = qm::readDeviceEntries(*parsed);
    if (parsed->is_array() && devices.size() != static_cast<qsizetype>(parsed->size())) std::abort();
    for (const auto& document : qm::completeLegalDocuments(*parsed)) {
        if (document.userAgreement.isEmpty() || document.privacyPolicy.isEmpty()) std::abort();
    }
    return 0;
}
