#include "common/utf8.h"

#include <cstdint>
#include <cstdlib>

// What the strict decoder accepts must be what Qt encodes back, byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = qm::decodeUtf8(input);
    if (decoded && decoded->toUtf8() != input) std::abort();
    return 0;
}
