/*
 * Opens one socket for a probe and turns its signals into three awaitable stages: name resolved,
 * TCP connected, TLS encrypted. connectTo() starts an attempt, startTls() goes on top of that
 * socket, and an error, disconnect or close() completes the stages with an error so that waits
 * end. CancellableConnection ties such a connection to a cancel token and to its own scope.
 */
#include "app/connection/probe_connection.h"

#include "app/service/trusted_roots.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace qm {
namespace {

Error closedError() {
    return Error::cancelled(QStringLiteral("probe connection closed"));
}

}  // namespace

ProbeConnection::~ProbeConnection() {
    close();
}

void ProbeConnection::connectTo(const QString& host, quint16 port) {
    // Must precede the resets below: it ends the waits of the previous attempt, which would
    // otherwise be left on replaced stages.
    close();
    m_hostFound = {};
    m_connected = {};
    m_encrypted = {};
    m_socket = new QSslSocket();
    // The handlers capture copies instead of `this`, so they complete the stages of this attempt
    // only.
    const auto hostFound = m_hostFound;
    const auto connected = m_connected;
    const auto encrypted = m_encrypted;
    const auto fail = [hostFound, connected, encrypted](const QString& why) {
        hostFound.complete(Error::network(why));
        connected.complete(Error::network(why));
        encrypted.complete(Error::network(why));
    };
    QObject::connect(m_socket, &QAbstractSocket::hostFound, [hostFound] { hostFound.complete(true); });
    QObject::connect(m_socket, &QAbstractSocket::connected, [connected] { connected.complete(true); });
    QObject::connect(m_socket, &QSslSocket::encrypted, [encrypted] { encrypted.complete(true); });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, [fail, socket = m_socket] { fail(socket->errorString()); });
    // A peer may hang up before TLS finishes; this ends the waits still pending then.
    QObject::connect(m_socket, &QAbstractSocket::disconnected, [fail] { fail(QStringLiteral("disconnected")); });
    m_socket->connectToHost(host, port);
}

QCoro::Task<Result<bool>> ProbeConnection::hostFound() {
    // The local copy keeps the wait on this attempt even if connectTo() replaces the member
    // meanwhile.
    const auto hostFound = m_hostFound;
    co_return co_await hostFound;
}

QCoro::Task<Result<bool>> ProbeConnection::connected() {
    const auto connected = m_connected;
    co_return co_await connected;
}

void ProbeConnection::startTls(const QString& serverName, const QStringList& alpn) {
    if (!m_socket) return;
    auto config = QSslConfiguration::defaultConfiguration();
    // An empty list leaves the default configuration's CAs in place.
    if (const auto roots = trustedRootsWithExtraCa(); !roots.isEmpty()) config.setCaCertificates(roots);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QByteArray> protocols;
    for (const auto& protocol : alpn) protocols << protocol.toUtf8();
    config.setAllowedNextProtocols(protocols);
    m_socket->setSslConfiguration(config);
    // The certificate is checked against this name, which may differ from the host connected to.
    m_socket->setPeerVerifyName(serverName);
    m_socket->startClientEncryption();
}

QCoro::Task<Result<bool>> ProbeConnection::encrypted() {
    const auto encrypted = m_encrypted;
    co_return co_await encrypted;
}

void ProbeConnection::close() {
    if (auto* socket = std::exchange(m_socket, nullptr)) {
        // No signal of the dying socket may reach a wait; it may be inside its own emission.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    // Runs even without a socket, so a wait begun before connectTo() ends too.
    m_hostFound.complete(closedError());
    m_connected.complete(closedError());
    m_encrypted.complete(closedError());
}

// The callback needs m_token and m_connection, so both must be declared before m_closeOnCancel.
CancellableConnection::CancellableConnection(std::shared_ptr<CancelToken> token)
    : m_token(std::move(token)),
      m_closeOnCancel(m_token->onCancel([connection = m_connection] { connection->close(); })) {}

CancellableConnection::~CancellableConnection() {
    m_connection->close();
    m_token->removeCancelCallback(m_closeOnCancel);
}

}  // namespace qm
