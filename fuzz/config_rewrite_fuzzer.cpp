// The engine configuration from the service, through every rewrite before a start: each step
// answers a configuration (its input when it declines), never a crash, and a rewrite that is
// taken changes only what it should.
#include "app/connection/config_inventory.h"
#include "app/connection/config_rewrite.h"
#include "app/connection/config_validator.h"
#include "app/connection/reorder_plan.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = qm::parseJson(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parsed) return 0;
    const QString config = qm::encodeConfig(*parsed);
    const QString zoned = qm::setSelectorDefault(config, QStringLiteral("DE"));
    const QString automatic = qm::setSelectorDefault(zoned, std::nullopt);
    (void)qm::withCacheFileDisabled(automatic);
    (void)qm::validateEngineConfig(*parsed);

    const auto inventory = qm::parseNodeInventory(*parsed);
    if (!inventory || !*inventory) return 0;
    const auto plan = qm::planReorder(QStringLiteral("auto"), qm::isCountryCode, 0, **inventory, {});
    const auto rewrite = qm::reorderUrltestMembers(*parsed, plan);
    if (rewrite.outcome == qm::UrltestRewrite::Outcome::Rewritten &&
        (!qm::sameOutsideOutbounds(*parsed, rewrite.config) || !qm::sameOutboundsExceptUrltestOrder(*parsed, rewrite.config)))
        std::abort();
    return 0;
}
