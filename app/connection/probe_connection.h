#pragma once

#include "app/connection/cancel_token.h"
#include "common/async.h"
#include "common/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class QSslSocket;

namespace qm {

// One probe's socket: a TCP connection (name resolution included) that may be upgraded to
// TLS and can be called off at any step. close() is safe to repeat and ends every wait.
class ProbeConnection {
public:
    ProbeConnection() = default;
    ~ProbeConnection();
    ProbeConnection(const ProbeConnection&) = delete;
    ProbeConnection& operator=(const ProbeConnection&) = delete;

    void connectTo(const QString& host, quint16 port);
    // Ends when the name is resolved and connecting begins (true), or on failure or close.
    QCoro::Task<Result<bool>> hostFound();
    // Ends when the TCP connection stands (true) or fails or is closed (an error).
    QCoro::Task<Result<bool>> connected();

    // Verifies `serverName` against the system trust store (and the build's extra CA) and
    // offers `alpn` when not empty; untrusted certificates are never accepted.
    void startTls(const QString& serverName, const QStringList& alpn);
    QCoro::Task<Result<bool>> encrypted();

    void close();
    bool isOpen() const { return m_socket != nullptr; }

private:
    QSslSocket* m_socket = nullptr;
    Shared<Result<bool>> m_hostFound;
    Shared<Result<bool>> m_connected;
    Shared<Result<bool>> m_encrypted;
};

// A probe's connection for the length of one probe: cancelling the token closes it, and
// leaving the probe closes it and drops the cancel callback, so a late cancel touches nothing.
class CancellableConnection {
public:
    explicit CancellableConnection(std::shared_ptr<CancelToken> token);
    ~CancellableConnection();
    CancellableConnection(const CancellableConnection&) = delete;
    CancellableConnection& operator=(const CancellableConnection&) = delete;

    ProbeConnection* operator->() const { return m_connection.get(); }

private:
    std::shared_ptr<ProbeConnection> m_connection = std::make_shared<ProbeConnection>();
    std::shared_ptr<CancelToken> m_token;
    CancelToken::CallbackId m_closeOnCancel;
};

}  // namespace qm
