#pragma once

#include "common/clock.h"
#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace qm {

// Whether a request follows a redirect. API requests carry the token, the room id and bodies,
// so they never do: their 3xx answer comes back as it is. Downloads follow one only within
// their own origin (scheme, host and port); a redirect elsewhere comes back as it is.
enum class Redirects { Refuse, SameOrigin };

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;  // sent in this order
    std::optional<QByteArray> body;
    Redirects redirects = Redirects::Refuse;
};

struct HttpAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

// A failed exchange: the whole-exchange limit passed (Timeout), no connection was made within
// the connection limit (ConnectTimeout), the answer was larger than the client takes
// (TooLarge), or the client failed to connect, send or receive (Client). `requestSent` tells
// whether the request left this process before the failure.
struct HttpFailure {
    enum class Kind { Timeout, ConnectTimeout, TooLarge, Client } kind = Kind::Client;
    QString message;
    bool requestSent = false;
    // The connection went quiet or closed without an operating-system error.
    bool silentSocket = false;
};

struct HttpExchange {
    std::optional<HttpAnswer> answer;
    HttpFailure failure;
};

// The one HTTP client of every API and discovery request. It can be dropped at any time
// (network change, tunnel start or stop, failed connection): new requests then go to a fresh
// client, while requests on the old one finish there before it is closed.
class PooledHttpClient {
public:
    // The current client, made when the slot is empty.
    static std::shared_ptr<PooledHttpClient> pooledClient();
    // Empties the slot unless `expected` is given and already replaced; the dropped client
    // closes once no request on it is waiting.
    static void dropPooledClient(const PooledHttpClient* expected = nullptr);

    // How long making a connection (and its TLS handshake) may take.
    static constexpr Millis kConnectLimit{10'000};
    // Answers beyond this are refused as the bytes arrive, announced length or not.
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;
    // How far Qt's network thread reads ahead of the exchange.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    explicit PooledHttpClient(Millis connectLimit = kConnectLimit);
    ~PooledHttpClient();
    PooledHttpClient(const PooledHttpClient&) = delete;
    PooledHttpClient& operator=(const PooledHttpClient&) = delete;

    // Sends and reads the whole answer within `limit` (on the project clock). Only the
    // connection has a limit of its own; a slow answer on a live connection is not cut short.
    QCoro::Task<HttpExchange> send(HttpRequest request, Millis limit);

    int inFlight() const { return m_inFlight; }
    bool isClosed() const { return m_closed; }

private:
    void closeIfIdle();

    std::unique_ptr<QNetworkAccessManager> m_inner;
    Millis m_connectLimit;
    int m_inFlight = 0;
    bool m_closeRequested = false;
    bool m_closed = false;
};

}  // namespace qm
