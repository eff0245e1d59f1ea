#include "tests/fakes/service/demo_node.h"

#include <QSocketNotifier>

#include <algorithm>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// How often a slow node looks for a dropped SYN, and how early it opens before the
// retransmission is due (the drop is seen up to one look late).
constexpr Millis kWatchInterval = 50ms;
constexpr Millis kOpenEarly = 250ms;
// The kernel's first SYN retransmission comes after 1 s, each further one after twice the last.
constexpr Millis kFirstRetransmission = 1s;

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// When the `retries`-th retransmission of a SYN first sent at 0 is due: 1 s, 3 s, 7 s.
Millis retransmissionDue(int retries) {
    Millis due{0};
    Millis gap = kFirstRetransmission;
    for (int i = 0; i < retries; ++i, gap *= 2) due += gap;
    return due;
}

}  // namespace

DemoNode::DemoNode(int retries) : m_retries(std::max(0, retries)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // A slow node's queue holds one connection, so one waiting connection fills it.
    const int backlog = m_retries > 0 ? 0 : 64;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, backlog) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closeFd(m_listener);
        return;
    }
    m_port = ntohs(address.sin_port);
    if (m_retries == 0) {
        m_readable = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
        QObject::connect(m_readable.get(), &QSocketNotifier::activated, [this] { acceptAll(); });
        return;
    }
    plugQueue();
    m_seenDrops = drops();
    m_watch = Clock::instance().repeating(kWatchInterval, [this] { watchDrops(); });
}

DemoNode::~DemoNode() {
    m_watch.cancel();
    m_gate.cancel();
    m_readable.reset();
    closeFd(m_plug);
    closeFd(m_listener);
}

QString DemoNode::address() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }

void DemoNode::acceptAll() {
    // The probe only needs the connection to stand; what was accepted is closed at once.
    for (int fd; (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) ::close(fd);
}

std::uint32_t DemoNode::drops() const {
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof info;
    if (::getsockopt(m_listener, SOL_SOCKET, SO_MEMINFO, info, &length) != 0) return m_seenDrops;
    return info[SK_MEMINFO_DROPS];
}

void DemoNode::watchDrops() {
    const std::uint32_t now = drops();
    if (now == m_seenDrops || m_gate.isActive()) return;
    m_seenDrops = now;
    // A client's SYN was dropped within the last look: open just before the retransmission
    // that should get through. Other clients meanwhile share that opening.
    m_gate = Clock::instance().singleShot(retransmissionDue(m_retries) - kOpenEarly, [this] { openQueue(); });
}

void DemoNode::openQueue() {
    acceptAll();
    closeFd(m_plug);
    // The client's retransmission takes the free place and fills the queue again; if none
    // came, the node's own connection does.
    m_gate = Clock::instance().singleShot(2 * kOpenEarly, [this] {
        plugQueue();
        m_seenDrops = drops();
    });
}

void DemoNode::plugQueue() {
    pollfd waiting{m_listener, POLLIN, 0};
    if (::poll(&waiting, 1, 0) > 0) return;  // a connection waits in the queue already
    closeFd(m_plug);
    m_plug = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_plug < 0) return;
    const sockaddr_in address = loopback(m_port);
    ::connect(m_plug, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

}  // namespace qm::test
