#include "common/utf8.h"

#include <cstdint>
#include <cstdlib>

// What the strict decoder accepts must be what Qt encodes back, byte for byte, and the check
// without the conversion must agree with it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = qm::decodeUtf8(input);
    if (decoded && decoded->toUtf8() != input) std::abort();
    if (qm::checkUtf8(input).has_value() != decoded.has_value()) std::abort();
    return 0;
}
