/*
 * Listens on the loopback address for probe tests and records what reaches it. The constructor
 * builds a TLS or a plain TCP server; Silent takes the plain branch, so handshake bytes are read
 * and counted but get no reply. New connections pass through adopt, whose handlers run on the
 * event loop, so a test must let that loop run before it reads the counters.
 */
#include "loopback_server.h"

#include "tests/fakes/service/tls_identity.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace qm::test {

LoopbackServer::LoopbackServer(Mode mode, QStringList alpn) {
    if (mode == Mode::Tls) {
        auto server = std::make_unique<QSslServer>();
        const auto identity = TlsIdentity::buildDefault();
        auto config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(identity.certificate);
        config.setPrivateKey(identity.privateKey);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        // TLS 1.2 lets the server finish its side of the handshake before the client does, so
        // it sees the connection even though a probe closes it at once.
        config.setProtocol(QSsl::TlsV1_2);
        QList<QByteArray> protocols;
        for (const auto& protocol : alpn) protocols << protocol.toUtf8();
        config.setAllowedNextProtocols(protocols);
        server->setSslConfiguration(config);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    m_server->setMaxPendingConnections(1000);
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = m_server->nextPendingConnection()) adopt(socket);
    });
}

LoopbackServer::~LoopbackServer() = default;

void LoopbackServer::adopt(QTcpSocket* socket) {
    ++m_accepted;
    ++m_open;
    socket->setParent(this);
    // The cast succeeds for sockets of the TLS server, whose handshake is over by now, so the
    // agreed protocol is known.
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) m_negotiated << tls->sslConfiguration().nextNegotiatedProtocol();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_bytesReceived += socket->readAll().size(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --m_open;
        socket->deleteLater();
    });
}

// Binds a free port to learn its number, then releases it so that nothing listens there.
quint16 LoopbackServer::refusingPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace qm::test
