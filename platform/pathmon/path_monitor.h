#pragma once

#include "platform/pathmon/path.h"

#include <functional>
#include <memory>
#include <thread>

namespace qm::pathmon {

// Watches the network path over route netlink on a worker thread of its own: the handler gets
// the current path at start and then every changed path, on that thread.
class PathMonitor {
public:
    using UpdateHandler = std::function<void(const Path&)>;

    PathMonitor();
    ~PathMonitor();
    PathMonitor(const PathMonitor&) = delete;
    PathMonitor& operator=(const PathMonitor&) = delete;

    // Before start().
    void setUpdateHandler(UpdateHandler handler);
    // Once; false when already started or cancelled, or when no wake-up descriptor is left.
    bool start();
    // Stops for good: once it returns the handler is not called again. Called from the handler
    // itself it returns at once, and that call is the last.
    void cancel();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace qm::pathmon
