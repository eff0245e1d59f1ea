#include "common/iso_time.h"

#include <cstdint>
#include <cstdlib>

// A parsed time written back must read as the same time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto parsed = qm::parseIso8601(text)) {
        if (qm::parseIso8601(qm::formatIsoUtc(*parsed)) != parsed) std::abort();
    }
    (void)qm::parseResponseTime(text);
    (void)qm::isPastOrEmpty(text);
    return 0;
}
