#pragma once

#include <QList>
#include <QObject>
#include <QSslServer>
#include <QStringList>
#include <QTcpServer>

#include <memory>

namespace qm::test {

// A probe target on 127.0.0.1: it accepts TCP and holds the connection, completes a TLS
// handshake with the test CA's certificate for "localhost", 127.0.0.1 and "*.test", or
// accepts TCP and never answers a handshake.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Tcp, Tls, Silent };

    explicit LoopbackServer(Mode mode, QStringList alpn = {});
    ~LoopbackServer() override;

    quint16 port() const { return m_server->serverPort(); }
    int accepted() const { return m_accepted; }
    int open() const { return m_open; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    QList<QByteArray> negotiatedProtocols() const { return m_negotiated; }

    // A port on which nothing listens: connecting to it is refused.
    static quint16 refusingPort();

private:
    void adopt(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    int m_accepted = 0;
    int m_open = 0;
    qint64 m_bytesReceived = 0;
    QList<QByteArray> m_negotiated;
};

}  // namespace qm::test
