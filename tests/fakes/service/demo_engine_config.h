#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace qm::test {

// The engine configuration the demo service hands an account: a tun inbound, the "Proxy"
// selector over an automatic group and one node per demo zone, and a direct outbound. The
// engine stand-in starts it, so a local run can connect.
nlohmann::ordered_json demoEngineConfig(const QString& accountId);

}  // namespace qm::test
