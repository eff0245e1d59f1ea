/*
 * Runs a service's log output on one thread of its own. start() launches run(), which writes the
 * opening lines and then sleeps until log() queues text or close() sets the closing flag. The
 * mutex guards the queue, the flag and the thread handle; the platform callbacks are called
 * without it.
 */
#include "platform/veltrax/service.h"

#include <cstdio>

namespace veltrax {
namespace {

const char* colourOf(const std::string& level) {
    if (level == "DEBUG") return "\x1b[37m";
    if (level == "TRACE") return "\x1b[90m";
    if (level == "WARN") return "\x1b[33m";
    if (level == "ERROR") return "\x1b[31m";
    // INFO and any level not named above share this colour.
    return "\x1b[36m";
}

}  // namespace

Service::Service(std::int64_t id, int tunFd, const PlatformInterface* platform, int outboundCount)
    : m_id(id), m_tunFd(tunFd), m_platform(platform), m_outboundCount(outboundCount) {}

// Destroying a std::thread that is still joinable would end the process, so it is joined first.
Service::~Service() { close(); }

std::string Service::line(const std::string& level, const std::string& message) const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_created).count();
    // The modulo keeps the counter at four digits: after 10003 seconds it shows [0003].
    char counter[16];
    std::snprintf(counter, sizeof counter, "[%04lld]", static_cast<long long>(seconds % 10000));
    return std::string(colourOf(level)) + level + "\x1b[0m" + counter + " " + message;
}

void Service::start(int extraLogLines, int perSecond) {
    std::lock_guard lock(m_mutex);
    // A second start does nothing, and a closed service cannot be started again.
    if (m_thread.joinable() || m_closing) return;
    m_thread = std::thread([this, extraLogLines, perSecond] { run(extraLogLines, perSecond); });
}

void Service::log(const std::string& level, const std::string& message) {
    std::lock_guard lock(m_mutex);
    if (m_closing || !m_thread.joinable()) return;
    // The line is built here, so its counter shows when it was queued, not when it is written.
    m_pending.push_back(line(level, message));
    m_wake.notify_one();
}

void Service::close() {
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        // Moving the handle out lets the join happen without the lock, which run() needs to see
        // the flag; joining under it would deadlock. A later close() finds no thread to join.
        thread = std::move(m_thread);
        m_wake.notify_one();
    }
    if (thread.joinable()) thread.join();
}

void Service::run(int extraLogLines, int perSecond) {
    const auto write = [this](const std::string& text) {
        if (m_platform->writeLog) m_platform->writeLog(text.c_str());
    };
    // A monitor that fails to start costs only a warning; the service goes on.
    if (m_platform->startInterfaceMonitor && m_platform->startInterfaceMonitor(m_id) != 0) {
        write(line("WARN", "network: interface monitor unavailable, default interface unknown"));
    }
    // One chunk of several lines, as the engine flushes its log buffer, with CR LF breaks.
    write(line("INFO", "[" + std::to_string(m_id) + " 0ms] inbound/tun[tun-in]: started at fd " + std::to_string(m_tunFd)) +
          "\r\n" + line("DEBUG", "router: " + std::to_string(m_outboundCount) + " outbound(s) loaded") + "\r\n" +
          line("TRACE", "dns: cache ready") + "\r\n" + line("INFO", "router: started") + "\r\n");
    const auto paced = std::chrono::steady_clock::now();
    for (int i = 1; i <= extraLogLines; ++i) {
        if (perSecond > 0) std::this_thread::sleep_until(paced + std::chrono::microseconds(1'000'000LL * i / perSecond));
        write(line("INFO", "[conn " + std::to_string(i) + "] router: relay line " + std::to_string(i)));
    }

    for (;;) {
        std::deque<std::string> batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_pending.empty(); });
            batch.swap(m_pending);
            // Leaves only with an empty batch, so lines queued before close() are still written.
            if (batch.empty() && m_closing) break;
        }
        // Written after the lock is released, so a callback may itself call log().
        for (const auto& text : batch) write(text);
    }
    if (m_platform->stopInterfaceMonitor) m_platform->stopInterfaceMonitor(m_id);
    write(line("INFO", "router: closed"));
}

}  // namespace veltrax
