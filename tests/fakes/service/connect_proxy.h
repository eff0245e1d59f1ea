#pragma once

#include "tests/fakes/service/proxy_rule.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

class QTcpServer;

namespace qm::test {

class FakeService;

// An HTTP CONNECT proxy on 127.0.0.1 that sends test host names to fake services, so a
// client reaches "api.demo.test" by its real name and checks TLS against it end to end.
// A host no rule names gets 502 and is kept in unknownHosts().
class ConnectProxy : public QObject {
    Q_OBJECT

public:
    explicit ConnectProxy(QObject* parent = nullptr);
    ~ConnectProxy() override;

    quint16 port() const;
    // The proxy setting for a QNetworkAccessManager or a socket.
    QNetworkProxy networkProxy() const;

    // Patterns as in ProxyRule; a later rule for the same pattern replaces the earlier one.
    void forward(const QString& pattern, const FakeService& service);
    void forward(const QString& pattern, quint16 port);
    void refuse(const QString& pattern);
    void blackhole(const QString& pattern);

    // "host:port" of every CONNECT, in the order they came.
    const QStringList& connectRequests() const { return m_requests; }

    // No byte went through any tunnel for `window` of real time. A test on a virtual clock
    // moves time only then: real traffic (handshakes, requests, answers) takes no virtual
    // time, however slow the build, and waits on a blackhole or a scripted delay still do.
    bool isQuietFor(std::chrono::milliseconds window) const { return m_lastTraffic->elapsed() >= window.count(); }
    const QStringList& unknownHosts() const { return m_unknown; }

Q_SIGNALS:
    void connectRequested();

private:
    void setRule(ProxyRule rule);
    std::optional<ProxyRule> decide(const QString& host, quint16 port);

    QTcpServer* m_server;
    std::shared_ptr<QElapsedTimer> m_lastTraffic;
    std::vector<ProxyRule> m_rules;
    QStringList m_requests;
    QStringList m_unknown;
};

}  // namespace qm::test
