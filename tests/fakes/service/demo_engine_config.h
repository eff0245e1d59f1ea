#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qm::test {

struct DemoEngineNode {
    std::string tag;  // the zone
    std::string server;
    int port = 443;
};

// The engine configuration the demo service hands an account: a tun inbound, the "Proxy"
// selector over an automatic group and one node per demo zone, and a direct outbound. The
// engine stand-in starts it, so a local run can connect.
nlohmann::ordered_json demoEngineConfig(const QString& accountId, const std::vector<DemoEngineNode>& nodes);

}  // namespace qm::test
