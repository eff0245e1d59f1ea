/*
 * Turns HTTP requests that arrive over TLS on loopback into scripted answers. The nested server
 * passes each parsed request to handle(), which records it, looks up a handler, signals the
 * request and writes the answer to the socket as raw HTTP/1.1 bytes, at once or after a delay.
 * Scripts sit in two maps, one searched by exact route and one by prefix; a request that neither
 * map covers is also kept as unexpected and gets a 404. The TLS certificate comes from TlsIdentity
 * and is replaced when a test asks for more host names.
 */
#include "tests/fakes/service/fake_service.h"

#include "tests/fakes/service/tls_identity.h"

#include "common/log.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QSslServer>
#include <QTcpSocket>

namespace qm::test {
namespace {

const Logger kLog(QStringLiteral("[FakeService] "));

// The enum key is upper-cased, so Get becomes "GET"; a Route must spell its method in capitals to
// match.
QByteArray methodName(QHttpServerRequest::Method method) {
    const char* key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return QByteArray(key ? key : "Unknown").toUpper();
}

// A code outside the table still gets a phrase, so 418 is sent as "418 Status".
QByteArray reasonPhrase(int status) {
    static const std::map<int, QByteArray> phrases = {
        {200, "OK"},           {201, "Created"},
        {204, "No Content"},   {301, "Moved Permanently"},
        {302, "Found"},        {304, "Not Modified"},
        {400, "Bad Request"},  {401, "Unauthorized"},
        {403, "Forbidden"},    {404, "Not Found"},
        {408, "Request Timeout"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"},   {504, "Gateway Timeout"},
    };
    const auto found = phrases.find(status);
    return found != phrases.end() ? found->second : QByteArray("Status");
}

QByteArray responseBytes(const Answer& answer) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    const bool typed = std::any_of(answer.headers.cbegin(), answer.headers.cend(), [](const auto& header) {
        return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    // A script that sets its own content type, in whatever letter case, keeps it; without this
    // check the client would get the header twice.
    if (!typed) head += "Content-Type: application/json\r\n";
    // The length counts the body's bytes and tells the client where the answer ends, since the
    // connection is not closed after it.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [key, value] : answer.headers) head += key + ": " + value + "\r\n";
    return head + "\r\n" + answer.body;
}

void deliver(QTcpSocket& socket, const Answer& answer) {
    if (answer.dropConnection) {
        // abort() closes the socket with nothing written, so the client sees a closed connection
        // and no status.
        socket.abort();
        return;
    }
    socket.write(responseBytes(answer));
}

RecordedRequest record(const QHttpServerRequest& request) {
    RecordedRequest recorded{
        .method = methodName(request.method()),
        .path = request.url().path(),
        .query = request.query(),
        .host = {},
        .headers = request.headers(),
        .body = request.body(),
    };
    QUrl authority;
    authority.setAuthority(QString::fromLatin1(recorded.header("Host")));
    recorded.host = authority.host();
    return recorded;
}

}  // namespace

class FakeService::Server final : public QAbstractHttpServer {
public:
    explicit Server(FakeService& owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        m_owner.handle(request, socket);
        // True marks the request as taken, even when its answer is still waiting for a delay.
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    FakeService& m_owner;
};

FakeService::FakeService(quint16 port, QObject* parent)
    : QObject(parent), m_server(std::make_unique<Server>(*this)), m_tls(new QSslServer(m_server.get())) {
    // The identity is set before listening, so the first connection already finds a certificate.
    // If listen() fails, m_port stays 0, which is what isListening() checks.
    useIdentity(TlsIdentity::buildDefault());
    if (m_tls->listen(QHostAddress::LocalHost, port)) {
        m_server->bind(m_tls);
        m_port = m_tls->serverPort();
    }
}

// Defined here because unique_ptr needs the complete Server type to delete it, and the header only
// declares that class.
FakeService::~FakeService() = default;

QString FakeService::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QUrl FakeService::baseUrl() const {
    return QUrl(QStringLiteral("https://%1/v1").arg(address()));
}

// Works on a copy of the extra names and stores it only once a certificate was issued, so a failed
// call leaves both the names and the certificate as they were. Names add up over calls: "a.test"
// first and "b.test" later yields a certificate for both. When no name is new, nothing is issued.
bool FakeService::serveHostNames(const QStringList& names) {
    auto wanted = m_extraNames;
    for (const auto& name : names) {
        if (!wanted.contains(name)) wanted << name;
    }
    if (wanted == m_extraNames) return true;
    const auto identity = TlsIdentity::issue(wanted);
    if (identity.isNull()) return false;
    useIdentity(identity);
    m_extraNames = wanted;
    return true;
}

void FakeService::useIdentity(const TlsIdentity& identity) {
    auto config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(identity.certificate);
    config.setPrivateKey(identity.privateKey);
    m_tls->setSslConfiguration(config);
}

void FakeService::on(const Route& route, Answer answer) {
    on(route, [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void FakeService::on(const Route& route, Handler handler) {
    m_routes[route] = std::move(handler);
}

void FakeService::onPrefix(const Route& route, Handler handler) {
    m_prefixRoutes[route] = std::move(handler);
}

// An empty route.host matches requests for any host here. The path must be equal, so a route given
// to onPrefix() does not find the longer paths it served.
std::vector<RecordedRequest> FakeService::requestsTo(const Route& route) const {
    std::vector<RecordedRequest> matching;
    std::copy_if(m_requests.cbegin(), m_requests.cend(), std::back_inserter(matching), [&](const auto& request) {
        return request.method == route.method && request.path == route.path &&
               (route.host.isEmpty() || request.host == route.host);
    });
    return matching;
}

Answer FakeService::json(int code, const QString& message, nlohmann::ordered_json data) {
    // ordered_json keeps the keys in this order, so tests can compare the body as text. Without
    // data the last key is still there, as null.
    const nlohmann::ordered_json envelope{{"code", code}, {"message", message.toStdString()}, {"data", std::move(data)}};
    return Answer{.body = QByteArray::fromStdString(envelope.dump())};
}

const Handler* FakeService::handlerFor(const RecordedRequest& request) const {
    // A route bound to the request's host is tried before the one for any host.
    for (const auto& host : {request.host, QString()}) {
        const auto found = m_routes.find(Route{request.method, request.path, host});
        if (found != m_routes.end()) return &found->second;
    }
    const Handler* longest = nullptr;
    // Starting at -1 lets even an empty prefix, whose length is 0, be chosen.
    qsizetype longestLength = -1;
    for (const auto& [route, handler] : m_prefixRoutes) {
        const bool hostMatches = route.host.isEmpty() || route.host == request.host;
        // The extra 1 puts a host-bound prefix ahead of a host-free one with the same path: for
        // "/v1/order/" that is 11 against 10.
        const qsizetype length = route.path.size() + (route.host.isEmpty() ? 0 : 1);
        if (route.method == request.method && hostMatches && request.path.startsWith(route.path) && length > longestLength) {
            longest = &handler;
            longestLength = length;
        }
    }
    return longest;
}

void FakeService::handle(const QHttpServerRequest& request, QTcpSocket* socket) {
    const auto recorded = record(request);
    m_requests.push_back(recorded);
    Answer answer;
    if (const Handler* handler = handlerFor(recorded)) {
        const Handler script = *handler;  // the script may re-script its own route
        answer = script(recorded);
    } else {
        m_unexpected.push_back(recorded);
        const auto message = QStringLiteral("No route for %1 %2").arg(QString::fromLatin1(recorded.method), recorded.path);
        kLog.warning(message);
        answer = json(404, message).withStatus(404);
    }
    // Directly connected slots run here, after the script has run and before the delay below
    // starts to count.
    Q_EMIT requestReceived();

    if (answer.delay.count() <= 0) {
        deliver(*socket, answer);
        return;
    }
    // Timers that have fired are removed first, so the list does not grow with each delayed
    // answer.
    std::erase_if(m_delayed, [](const Timer& timer) { return !timer.isActive(); });
    // The client may give up during the delay; QPointer turns null once the socket is deleted, and
    // the answer is then dropped.
    m_delayed.push_back(Clock::instance().singleShot(answer.delay, [target = QPointer(socket), answer] {
        if (target) deliver(*target, answer);
    }));
}

}  // namespace qm::test
