/*
 * Ranks the usable links of a snapshot by their best default route and judges the path by the
 * first in line. With eth0 at metric 100 and wwan0 at metric 50, wwan0 comes first and the path is
 * satisfied and expensive.
 */
#include "platform/pathmon/path.h"

#include <algorithm>
#include <limits>
#include <map>

namespace qm::pathmon {

Path pathFrom(const NetSnapshot& snapshot) {
    std::map<int, unsigned> bestMetric;
    for (const auto& route : snapshot.defaultRoutes) {
        const auto it = bestMetric.find(route.interfaceIndex);
        // An interface may have a route per family: metrics 100 and 1024 count as 100.
        if (it == bestMetric.end() || route.metric < it->second) bestMetric[route.interfaceIndex] = route.metric;
    }
    const auto metricOf = [&](const Link& link) {
        const auto it = bestMetric.find(link.index);
        // The wider type keeps "no route" behind even the largest unsigned metric.
        return it == bestMetric.end() ? std::numeric_limits<unsigned long long>::max() : it->second;
    };

    std::vector<const Link*> usable;
    for (const auto& link : snapshot.links) {
        if (link.up && !link.loopback) usable.push_back(&link);
    }
    std::sort(usable.begin(), usable.end(), [&](const Link* a, const Link* b) {
        const auto ma = metricOf(*a), mb = metricOf(*b);
        return ma != mb ? ma < mb : a->index < b->index;
    });

    Path path;
    for (const Link* link : usable) path.availableInterfaces.push_back({link->name, link->index});
    // Routed links sort first, so if the front one has no route, none has.
    const bool routed = !usable.empty() && bestMetric.contains(usable.front()->index);
    path.status = routed ? PathStatus::Satisfied : PathStatus::Unsatisfied;
    path.isExpensive = routed && usable.front()->name.starts_with("wwan");
    return path;
}

}  // namespace qm::pathmon
