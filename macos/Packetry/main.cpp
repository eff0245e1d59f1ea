/*
 * Runs the extension process around one tunnel provider; the application object comes first
 * because Qt's event loop needs it.
 */
#include "macos/Packetry/packet_tunnel_provider.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return qm::netext::startSystemExtensionMode(std::make_unique<qm::packetry::PacketTunnelProvider>());
}
