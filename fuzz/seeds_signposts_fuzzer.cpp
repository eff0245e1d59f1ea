// Seeds and signposts come from hosts that anyone may sit behind: every reader of them ends in
// a value or none, and a decoded seed always names a host under the service's domain.
#include "app/service/discovery_rules.h"
#include "app/service/seeds.h"
#include "common/json.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qm::SeedHost host{QStringLiteral("api"), QStringLiteral("test")};
    for (const QString& line : qm::seedLines(text)) {
        (void)qm::seedLabel(line);
        if (const auto base = qm::decodeSeed(line, host)) {
            const QUrl url(*base);
            if (!url.host().startsWith(QLatin1String("api.")) || !url.host().endsWith(QLatin1String(".test"))) std::abort();
        }
    }
    (void)qm::isSeedPoolBody(text);
    (void)qm::parseSeedPool(text);
    (void)qm::contentCandidates(text);
    (void)qm::persistedPoolCandidates(text, {QStringLiteral("ZmIx")});
    (void)qm::parseRawContentAddress(text, QStringLiteral("raw.test"));
    (void)qm::summariseTrace(text);
    (void)qm::maskAddress(text);
    (void)qm::validateEndpoint(text);
    const auto memory = qm::readNoBootstrapMemory(text);
    (void)qm::writeNoBootstrapMemory(memory);
    if (const auto body = qm::parseJson(text.toUtf8())) (void)qm::isAuthenticEndpointAnswer(200, *body);
    return 0;
}
