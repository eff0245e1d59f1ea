#pragma once

#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/test_ca.h"

#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

#include <csignal>
#include <unistd.h>

namespace qm::test {

// The settings file that points the app at the fake service and trusts its test authority.
inline bool writeServiceSettings(const QString& file, const FakeService& service) {
    const nlohmann::ordered_json settings = {
        {"extra_ca_file", testCaFile().toStdString()},
        {"fake_service_address", service.address().toStdString()},
        {"fixed_api_base", service.baseUrl().toString().toStdString()},
    };
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(QByteArray::fromStdString(settings.dump())) > 0;
}

// The broker the app started on demand outlives it: the road stops it.
inline void stopBroker(const QString& socket) {
    const int fd = netext::connectToBroker(socket);
    if (fd < 0) return;
    if (const auto peer = netext::peerCredentials(fd)) ::kill(peer->pid, SIGTERM);
    ::close(fd);
}

}  // namespace qm::test
