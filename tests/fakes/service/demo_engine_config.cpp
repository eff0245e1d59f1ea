/*
 * Builds one account's engine configuration as JSON whose parts refer to each other by tag: the
 * final route names the "Proxy" selector, which defaults to "auto", and that group tests the node
 * outbounds.
 */
#include "tests/fakes/service/demo_engine_config.h"

namespace qm::test {

// Node tags must be unique, because both groups pick nodes by tag. For nodes JP and SG the
// selector offers auto, JP, SG and direct-out, while "auto" holds just JP and SG, so it never
// falls back to the direct outbound.
nlohmann::ordered_json demoEngineConfig(const QString& accountId, const std::vector<DemoEngineNode>& engineNodes) {
    using Json = nlohmann::ordered_json;
    const std::string account = accountId.toStdString();
    Json nodes = Json::array();
    Json tags = Json::array();
    for (const auto& node : engineNodes) {
        nodes.push_back({{"type", "trojan"}, {"tag", node.tag}, {"server", node.server}, {"server_port", node.port}, {"password", "demo-" + account}});
        tags.push_back(node.tag);
    }
    Json selectorMembers = Json::array({"auto"});
    for (const auto& tag : tags) selectorMembers.push_back(tag);
    selectorMembers.push_back("direct-out");
    Json outbounds = Json::array({{{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", selectorMembers}, {"default", "auto"}},
                                  {{"type", "urltest"}, {"tag", "auto"}, {"outbounds", tags}}});
    // Moving empties the entries of `nodes`, so nothing may read them after this loop.
    for (auto& node : nodes) outbounds.push_back(std::move(node));
    outbounds.push_back({{"type", "direct"}, {"tag", "direct-out"}});
    return {{"log", {{"level", "info"}}},
            {"dns", {{"servers", Json::array({{{"tag", "remote"}, {"address", "tls://1.1.1.1"}}})}}},
            {"inbounds", Json::array({{{"type", "tun"},
                                       {"tag", "tun-in"},
                                       {"address", Json::array({"172.19.0.1/30", "fdfe:dcba:9876::1/126"})},
                                       {"mtu", 9000},
                                       {"auto_route", true}}})},
            {"outbounds", outbounds},
            {"route", {{"final", "Proxy"}}},
            {"account", account}};
}

}  // namespace qm::test
