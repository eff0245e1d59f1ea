/*
 * Runs a worker thread that sleeps in poll() until a netlink notice or cancel() wakes it. After a
 * notice it takes a new snapshot and calls the handler only if the resulting path differs from the
 * last one reported. The handler must be set before start(), and cancel() is final.
 */
#include "platform/pathmon/path_monitor.h"

#include "platform/pathmon/netlink_socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>

namespace qm::pathmon {

// Shared with the worker thread, so a monitor dropped from inside its own handler does not
// pull the ground from under that thread.
struct PathMonitor::State {
    std::mutex mutex;
    UpdateHandler handler;
    int wakeFd = -1;
    bool started = false;
    bool cancelled = false;

    ~State() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
};

namespace {

void run(const std::shared_ptr<PathMonitor::State>& state) {
    // Two sockets, because drain() would throw away dump answers arriving on the same one.
    // Subscribing before the first report means that a change during that dump still causes
    // another.
    NetlinkSocket events(NetlinkSocket::Mode::Subscribe);
    NetlinkSocket queries(NetlinkSocket::Mode::DumpOnly);
    std::optional<Path> reported;
    const auto report = [&] {
        const auto snapshot = queries.snapshot();
        // A failed snapshot keeps the last reported path; the next notice tries again.
        if (!snapshot) return;
        const Path path = pathFrom(*snapshot);
        if (reported == path) return;
        reported = path;
        if (state->handler) state->handler(path);
    };
    if (events.isOpen() && queries.isOpen()) report();
    for (;;) {
        pollfd waits[2] = {{state->wakeFd, POLLIN, 0}, {events.fd(), POLLIN, 0}};
        // Without an open event socket only the wake-up descriptor is watched, and the worker
        // idles until cancelled.
        if (::poll(waits, events.isOpen() ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked first, so a cancel wins over a pending notice. The counter is never read, so it
        // stays readable and a cancel made before poll() is not missed.
        if (waits[0].revents) return;
        if (waits[1].revents) {
            if (!events.drain()) return;
            report();
        }
    }
}

}  // namespace

PathMonitor::PathMonitor() : m_state(std::make_shared<State>()) {}

PathMonitor::~PathMonitor() {
    cancel();
    if (m_thread.joinable()) m_thread.detach();  // only when dropped by its own handler
}

// The worker reads the handler without taking the mutex.
void PathMonitor::setUpdateHandler(UpdateHandler handler) { m_state->handler = std::move(handler); }

bool PathMonitor::start() {
    std::lock_guard lock(m_state->mutex);
    if (m_state->started || m_state->cancelled) return false;
    m_state->started = true;
    m_state->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_state->wakeFd < 0) return false;
    m_thread = std::thread([state = m_state] { run(state); });
    return true;
}

void PathMonitor::cancel() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
        if (m_state->wakeFd >= 0) {
            const std::uint64_t one = 1;
            (void)!::write(m_state->wakeFd, &one, sizeof one);
        }
    }
    // The lock is released by now, since a handler calling cancel() needs it while another thread
    // waits here. A thread cannot join itself, hence the id test.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

}  // namespace qm::pathmon
