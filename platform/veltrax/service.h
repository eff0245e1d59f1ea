#pragma once

#include "platform/veltrax/veltrax.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace veltrax {

// One engine service. It carries no traffic: once started, its own thread starts the platform's
// interface monitor, logs what a running engine logs and whatever the service is told, and at
// close stops the monitor. Every callback runs on that thread, so none runs after close().
class Service {
public:
    Service(std::int64_t id, int tunFd, const PlatformInterface* platform, int outboundCount);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Further log lines after the start, `perSecond` a second (0: at once), as a busy engine writes.
    void start(int extraLogLines, int perSecond);
    // Waits for the service's thread; idempotent.
    void close();
    // Queues a log line for the service's thread; dropped once closing.
    void log(const std::string& level, const std::string& message);

private:
    void run(int extraLogLines, int perSecond);
    std::string line(const std::string& level, const std::string& message) const;

    const std::int64_t m_id;
    const int m_tunFd;
    const PlatformInterface* const m_platform;
    const int m_outboundCount;
    const std::chrono::steady_clock::time_point m_created = std::chrono::steady_clock::now();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_pending;
    bool m_closing = false;
    std::thread m_thread;
};

}  // namespace veltrax
