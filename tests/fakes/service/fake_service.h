#pragma once

#include "tests/fakes/service/answer.h"
#include "tests/fakes/service/recorded_request.h"

#include "common/clock.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QHttpServerRequest;
class QSslServer;
class QTcpSocket;

namespace qm::test {

struct TlsIdentity;

// A route of the fake service: method and exact path (query ignored), optionally only for
// one host name as the client asked for it (through ConnectProxy).
struct Route {
    QByteArray method;
    QString path;
    QString host = {};

    bool operator<(const Route& other) const {
        return std::tie(method, path, host) < std::tie(other.method, other.path, other.host);
    }
};

// The service's API over TLS on loopback, scripted per test. A request that matches no
// route is answered 404 and kept in unexpectedRequests(), which fails the test that made
// it (see fake_service_fixture.h).
class FakeService : public QObject {
    Q_OBJECT

public:
    // Listens on 127.0.0.1 at `port`, or a free port for 0.
    explicit FakeService(quint16 port = 0, QObject* parent = nullptr);
    ~FakeService() override;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString address() const;  // "127.0.0.1:<port>"
    QUrl baseUrl() const;     // "https://127.0.0.1:<port>/v1"

    // Adds names the certificate must cover beyond the built-in ones, for connections made
    // from now on. False when a name is malformed or no certificate could be issued.
    [[nodiscard]] bool serveHostNames(const QStringList& names);

    // Scripts a route; a later call for the same route replaces it.
    void on(const Route& route, Answer answer);
    void on(const Route& route, Handler handler);
    // Scripts every path that begins with `route.path` (paths that carry ids, such as
    // "/v1/order/"); an exact route wins, then the longest prefix.
    void onPrefix(const Route& route, Handler handler);

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    std::vector<RecordedRequest> requestsTo(const Route& route) const;
    const std::vector<RecordedRequest>& unexpectedRequests() const { return m_unexpected; }

    // The API's envelope {"code", "message", "data"} with HTTP 200.
    static Answer json(int code, const QString& message, nlohmann::ordered_json data = nullptr);

Q_SIGNALS:
    // After a request was recorded, before it is answered.
    void requestReceived();

private:
    class Server;

    void handle(const QHttpServerRequest& request, QTcpSocket* socket);
    const Handler* handlerFor(const RecordedRequest& request) const;
    void useIdentity(const TlsIdentity& identity);

    std::unique_ptr<Server> m_server;
    QSslServer* m_tls;  // owned by m_server; its certificate can change between connections
    quint16 m_port = 0;
    QStringList m_extraNames;
    std::map<Route, Handler> m_routes;
    std::map<Route, Handler> m_prefixRoutes;
    std::vector<RecordedRequest> m_requests;
    std::vector<RecordedRequest> m_unexpected;
    std::vector<Timer> m_delayed;  // answers waiting for their delay
};

}  // namespace qm::test
