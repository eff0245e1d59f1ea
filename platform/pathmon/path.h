#pragma once

#include <string>
#include <vector>

namespace qm::pathmon {

struct NetworkInterface {
    std::string name;
    int index = 0;
    bool operator==(const NetworkInterface&) const = default;
};

enum class PathStatus { Satisfied, Unsatisfied, RequiresConnection };

// The network path as the system sees it: whether traffic can leave, and through which
// interfaces, most preferred first.
struct Path {
    PathStatus status = PathStatus::Unsatisfied;
    std::vector<NetworkInterface> availableInterfaces;
    bool isExpensive = false;
    bool isConstrained = false;
    bool operator==(const Path&) const = default;
};

// What the kernel reports, reduced to what decides the path.
struct Link {
    int index = 0;
    std::string name;
    bool up = false;  // administratively up with its carrier on
    bool loopback = false;
};

struct DefaultRoute {
    int interfaceIndex = 0;
    unsigned metric = 0;
};

struct NetSnapshot {
    std::vector<Link> links;
    std::vector<DefaultRoute> defaultRoutes;  // both families
};

// Interfaces that are up, loopback left out: those with a default route first, by their lowest
// route metric, then the others by index. Satisfied when one of them has a default route.
// A cellular modem link ("wwan…") first in line makes the path expensive; nothing on Linux
// reports a constrained (low-data) path.
Path pathFrom(const NetSnapshot& snapshot);

}  // namespace qm::pathmon
