/*
 * Accepts local connections, reads a CONNECT head from each and lets the rules choose its fate: an
 * error status, silence or a byte pipe to a local port. The proxy owns the rules and the request
 * log, and each accepted socket gets a Tunnel that calls back into decide() once its head is
 * complete. All tunnels restart one shared timer when bytes arrive, which is what the quiet check
 * reads. Everything runs on Qt signals, so the event loop must be running for traffic to move.
 */
#include "tests/fakes/service/connect_proxy.h"

#include "tests/fakes/service/fake_service.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace qm::test {
namespace {

// Bounds what is buffered while the blank line that ends the head hasn't arrived.
constexpr qsizetype kMaxHeadSize = 16 * 1024;

using Decide = std::function<std::optional<ProxyRule>(const QString& host, quint16 port)>;

// One client connection: reads the CONNECT head, then either answers it or pipes bytes
// between the client and the forwarded service until one side closes.
class Tunnel final : public QObject {
public:
    Tunnel(QTcpSocket* client, Decide decide, std::shared_ptr<QElapsedTimer> lastTraffic, QObject* parent)
        : QObject(parent), m_client(client), m_decide(std::move(decide)), m_lastTraffic(std::move(lastTraffic)) {
        // The tunnel takes over the socket, so deleting the tunnel also frees the client
        // connection.
        m_client->setParent(this);
        m_lastTraffic->restart();
        connect(m_client, &QTcpSocket::readyRead, this, &Tunnel::onClientData);
        connect(m_client, &QTcpSocket::disconnected, this, &Tunnel::close);
    }

private:
    // Called for each arrival of client data, so it serves three phases: piping once upstream is
    // connected, waiting after the decision, and collecting the head before it.
    void onClientData() {
        m_lastTraffic->restart();
        if (m_upstream && m_upstream->state() == QAbstractSocket::ConnectedState) {
            m_upstream->write(m_client->readAll());
            return;
        }
        // The bytes stay unread in the client socket; the connected handler in openUpstream()
        // collects them later.
        if (m_decided) return;  // waiting for the upstream connection, or holding as a blackhole
        m_head += m_client->readAll();
        // The head may come in several pieces, so it is searched again after each one.
        const auto end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > kMaxHeadSize) answerAndClose("400 Bad Request");
            return;
        }
        // Set before any answer, so that later data is never parsed as a second head.
        m_decided = true;
        const auto requestLine = m_head.left(m_head.indexOf("\r\n")).split(' ');
        m_head.remove(0, end + 4);  // what follows the head belongs to the tunnel
        if (requestLine.size() != 3 || requestLine[0] != "CONNECT") return answerAndClose("405 Method Not Allowed");
        QUrl target;
        // "api.demo.test:443" splits into host and port. Without a port, port() returns -1 and the
        // request gets 400.
        target.setAuthority(QString::fromLatin1(requestLine[1]));
        if (target.host().isEmpty() || target.port() <= 0) return answerAndClose("400 Bad Request");

        const auto rule = m_decide(target.host(), quint16(target.port()));
        if (!rule) return answerAndClose("502 Bad Gateway");
        switch (rule->action) {
        case ProxyRule::Action::Refuse: return answerAndClose("503 Service Unavailable");
        case ProxyRule::Action::Blackhole: return;
        case ProxyRule::Action::Forward: return openUpstream(rule->port);
        }
    }

    void openUpstream(quint16 port) {
        m_upstream = new QTcpSocket(this);
        connect(m_upstream, &QTcpSocket::connected, this, [this] {
            m_lastTraffic->restart();
            m_established = true;
            m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            // Passes on what the client sent early: first the bytes that came with the head, then
            // those left in the socket. Reversing the two would corrupt the stream.
            m_upstream->write(std::exchange(m_head, {}) + m_client->readAll());
        });
        connect(m_upstream, &QTcpSocket::readyRead, this, [this] {
            m_lastTraffic->restart();
            m_client->write(m_upstream->readAll());
        });
        connect(m_upstream, &QTcpSocket::errorOccurred, this, [this] {
            // After the 200 the client treats everything as tunnel data, so an error status may be
            // sent only before it; afterwards the connection is just closed.
            if (m_established) {
                m_client->disconnectFromHost();
            } else {
                answerAndClose("502 Bad Gateway");
            }
        });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { m_client->disconnectFromHost(); });
        m_upstream->connectToHost(QHostAddress::LocalHost, port);
    }

    void answerAndClose(const QByteArray& status) {
        m_client->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n\r\n");
        // disconnectFromHost() lets the pending write finish before closing, so the status still
        // reaches the client.
        m_client->disconnectFromHost();
    }

    void close() {
        if (m_upstream) m_upstream->disconnectFromHost();
        // Deferred because this runs inside a signal of the client socket, which the tunnel owns.
        deleteLater();
    }

    QTcpSocket* m_client;
    QTcpSocket* m_upstream = nullptr;
    Decide m_decide;
    std::shared_ptr<QElapsedTimer> m_lastTraffic;
    QByteArray m_head;
    bool m_decided = false;
    bool m_established = false;
};

}  // namespace

ConnectProxy::ConnectProxy(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_lastTraffic(std::make_shared<QElapsedTimer>()) {
    // Started here so that the quiet check has a valid elapsed time even before the first
    // connection.
    m_lastTraffic->start();
    // Port 0 lets the system pick a free port; port() reports which.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (auto* client = m_server->nextPendingConnection()) {
            new Tunnel(client, [this](const QString& host, quint16 port) { return decide(host, port); }, m_lastTraffic, this);
        }
    });
}

ConnectProxy::~ConnectProxy() = default;

quint16 ConnectProxy::port() const {
    return m_server->serverPort();
}

QNetworkProxy ConnectProxy::networkProxy() const {
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port());
}

void ConnectProxy::forward(const QString& pattern, const FakeService& service) {
    forward(pattern, service.port());
}

void ConnectProxy::forward(const QString& pattern, quint16 port) {
    setRule({pattern, ProxyRule::Action::Forward, port});
}

void ConnectProxy::refuse(const QString& pattern) {
    setRule({pattern, ProxyRule::Action::Refuse});
}

void ConnectProxy::blackhole(const QString& pattern) {
    setRule({pattern, ProxyRule::Action::Blackhole});
}

void ConnectProxy::setRule(ProxyRule rule) {
    // The old rule goes first, so there is at most one rule per pattern and the latest call wins.
    std::erase_if(m_rules, [&](const ProxyRule& existing) { return existing.pattern == rule.pattern; });
    m_rules.push_back(std::move(rule));
}

std::optional<ProxyRule> ConnectProxy::decide(const QString& host, quint16 port) {
    // Logged before the rule is looked up, so refused, blackholed and unknown hosts are listed
    // too.
    m_requests << QStringLiteral("%1:%2").arg(host).arg(port);
    auto rule = ruleFor(m_rules, host);
    if (!rule) m_unknown << host;
    Q_EMIT connectRequested();
    return rule;
}

}  // namespace qm::test
