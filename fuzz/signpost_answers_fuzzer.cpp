// The signposts' answers as discovery reads them, step by step: the CDN trace, the short
// link's redirect target and a seed file from any of its sources. Any bytes end in a value or
// none, and a seed file that is taken always gives a pool to keep and seeds to try.
#include "app/service/discovery_rules.h"
#include "app/service/seeds.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    (void)qm::summariseTrace(text);
    (void)qm::parseRawContentAddress(text, QStringLiteral("raw.test"));
    if (const auto content = qm::readSeedFile(bytes)) {
        if (!qm::parseSeedPool(*content) || qm::contentCandidates(*content).isEmpty()) std::abort();
        const qm::SeedHost host{QStringLiteral("api"), QStringLiteral("test")};
        for (const QString& line : qm::contentCandidates(*content)) (void)qm::decodeSeed(line, host);
    }
    return 0;
}
