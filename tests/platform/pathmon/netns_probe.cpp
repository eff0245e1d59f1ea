// Drives link and route changes in a fresh network namespace and prints, per step, the last path
// the monitor reported and how many reports the step caused, one JSON object a line.

#include "platform/pathmon/path_monitor.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>

namespace {

using namespace std::chrono_literals;
using qm::pathmon::Path;

std::mutex mutex;
std::condition_variable changed;
Path latest;
int reports = 0;

// `patience`: how long to wait for the first report of the step; `since`: the report count
// the step is measured from (the start step counts from zero, since the monitor may report
// before the step begins).
void step(const char* name, const std::string& commands, std::chrono::milliseconds patience = 2s,
          std::optional<int> since = {}) {
    std::unique_lock lock(mutex);
    const int before = since.value_or(reports);
    lock.unlock();
    if (!commands.empty() && std::system(commands.c_str()) != 0) {
        std::cerr << "step " << name << ": commands failed\n";
        std::exit(2);
    }
    lock.lock();
    changed.wait_for(lock, patience, [&] { return reports > before; });
    for (int seen = reports; changed.wait_for(lock, 80ms, [&] { return reports != seen; }); seen = reports) {
    }
    nlohmann::json names = nlohmann::json::array();
    for (const auto& interface : latest.availableInterfaces) names.push_back(interface.name);
    const char* status = latest.status == qm::pathmon::PathStatus::Satisfied ? "satisfied" : "unsatisfied";
    std::cout << nlohmann::json{{"step", name}, {"reports", reports - before}, {"status", status}, {"interfaces", names},
                                {"expensive", latest.isExpensive}}.dump()
              << std::endl;
}

}  // namespace

int main() {
    qm::pathmon::PathMonitor monitor;
    monitor.setUpdateHandler([](const Path& path) {
        std::lock_guard lock(mutex);
        latest = path;
        ++reports;
        changed.notify_all();
    });
    if (!monitor.start()) return 3;
    const std::string q = " 2>&1 >/dev/null && ";
    step("start", "", 2s, 0);
    step("veth", "ip link add v0 type veth peer name v1" + q + "ip link set v1 up" + q + "ip link set v0 up" + q +
                     "ip addr add 10.1.0.1/24 dev v0" + q + "ip route add default via 10.1.0.2 dev v0 metric 100");
    step("better", "ip link add w0 type veth peer name w1" + q + "ip link set w1 up" + q + "ip link set w0 up" + q +
                       "ip addr add 10.2.0.1/24 dev w0" + q + "ip route add default via 10.2.0.2 dev w0 metric 50");
    step("routeGone", "ip route del default via 10.2.0.2 dev w0");
    step("down", "ip link set v0 down");
    monitor.cancel();
    step("cancelled", "ip link set v0 up" + q + "ip route add default via 10.1.0.2 dev v0", 300ms);
    return 0;
}
