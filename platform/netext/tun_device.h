#pragma once

#include "common/result.h"
#include "platform/netext/tunnel_network_settings.h"

#include <memory>

namespace qm::netext {

// A real TUN device ("utun<n>", no packet information header) carrying a tunnel's addresses,
// MTU and included routes, set through rtnetlink. Excluded routes are not applied: the device
// only ever adds routes, and the machine's own routes stay as they are. The device is deleted
// when this object goes, even while a provider still holds its descriptor.
// Only for a network namespace a test made; the broker checks that before using it.
class TunDevice {
public:
    static Result<std::unique_ptr<TunDevice>> create(const TunnelNetworkSettings& settings);
    ~TunDevice();
    TunDevice(const TunDevice&) = delete;
    TunDevice& operator=(const TunDevice&) = delete;

    int descriptor() const { return m_fd; }
    const QString& name() const { return m_name; }

private:
    TunDevice(int fd, QString name, int index) : m_fd(fd), m_name(std::move(name)), m_index(index) {}

    int m_fd;
    QString m_name;
    int m_index;
};

}  // namespace qm::netext
