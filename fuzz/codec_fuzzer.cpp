// libFuzzer entry for the channel codec: any bytes decode to a value or an error, never a
// crash, a hang or a huge allocation, and whatever decodes survives its own round trip.
#include "platform/toolkit/method_codec.h"
#include "platform/toolkit/standard_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    if (const auto value = qm::toolkit::decodeValue(bytes)) {
        const auto again = qm::toolkit::decodeValue(qm::toolkit::encodeValue(*value));
        if (!again || !(*again == *value)) std::abort();
    }
    (void)qm::toolkit::decodeMethodCall(bytes);
    (void)qm::toolkit::decodeEnvelope(bytes);
    return 0;
}
