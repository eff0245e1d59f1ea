#pragma once

#include "common/clock.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace qm::test {

// One server of the demo as a TCP listener on 127.0.0.1. The app's server and node probes
// time the TCP connect, which the kernel completes without the listener; so a slow node
// keeps its accept queue full, the kernel drops the client's SYN, and the node opens its
// queue just before the client's `retries`-th retransmission: about 1 s after one, 3 s after
// two (the kernel's SYN back-off). A node with no retries answers at once.
class DemoNode {
public:
    explicit DemoNode(int retries);
    ~DemoNode();
    DemoNode(const DemoNode&) = delete;
    DemoNode& operator=(const DemoNode&) = delete;

    bool isListening() const { return m_listener >= 0; }
    quint16 port() const { return m_port; }
    QString address() const;
    int retries() const { return m_retries; }

private:
    void acceptAll();
    void watchDrops();
    void openQueue();
    void plugQueue();
    std::uint32_t drops() const;

    int m_retries;
    int m_listener = -1;
    int m_plug = -1;
    quint16 m_port = 0;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::uint32_t m_seenDrops = 0;
    Timer m_watch;
    Timer m_gate;
};

// Where the demo's sample servers and engine nodes are: one listener per zone.
struct DemoNodeZone {
    const char* zone;
    const char* city;
    int retries;
};

// Tokyo answers at once, Singapore after about 1 s, Seattle after about 3 s, so a person sees
// every colour of the zone picker's badge but the unreachable one.
inline constexpr DemoNodeZone kDemoNodeZones[] = {{"JP", "Tokyo", 0}, {"SG", "Singapore", 1}, {"US", "Seattle", 2}};

}  // namespace qm::test
