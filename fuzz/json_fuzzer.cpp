/*
 * Requires the JSON writer's output to be stable: text written from a parsed input must parse
 * again and come out byte for byte the same, while the key readers only have to return.
 */
#include "common/json.h"

#include <cstdint>
#include <cstdlib>

// Parses, writes back and re-reads; then runs every reader over every key of an object.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed) return 0;
    const auto encoded = qm::encodeJson(*parsed);
    const auto again = qm::parseJson(encoded);
    if (!again || qm::encodeJson(*again) != encoded) std::abort();
    // On an array items() would give indexes as keys, which the readers cannot look up.
    if (!parsed->is_object()) return 0;
    for (const auto& [key, value] : parsed->items()) {
        (void)qm::readInt(*parsed, key);
        (void)qm::readOptionalReal(*parsed, key);
        (void)qm::readBool(*parsed, key, false);
        (void)qm::readText(*parsed, key);
        (void)qm::readId(*parsed, key);
        (void)qm::readOptionalObject(*parsed, key);
        (void)qm::readArray(*parsed, key);
    }
    return 0;
}
