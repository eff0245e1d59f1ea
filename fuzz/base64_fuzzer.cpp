#include "common/base64.h"

#include <cstdint>
#include <cstdlib>

// Strict decoding admits one text per byte string, so whatever decodes must encode back
// to exactly the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = qm::decodeBase64(input);
    if (decoded && qm::encodeBase64(*decoded) != input) std::abort();
    return 0;
}
