#include "app/service/pooled_http_client.h"

#include "app/service/trusted_roots.h"
#include "common/startup_trace.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace qm {
namespace {

std::shared_ptr<PooledHttpClient>& slot() {
    static std::shared_ptr<PooledHttpClient> current;
    return current;
}

// The system's trust store plus the extra CA of this build, when one is configured.
QSslConfiguration tlsConfiguration() {
    static const QSslConfiguration config = [] {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        if (const auto roots = trustedRootsWithExtraCa(); !roots.isEmpty()) c.setCaCertificates(roots);
        return c;
    }();
    return config;
}

}  // namespace

QByteArray HttpAnswer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

std::shared_ptr<PooledHttpClient> PooledHttpClient::pooledClient() {
    if (!slot()) slot() = std::make_shared<PooledHttpClient>();
    return slot();
}

void PooledHttpClient::dropPooledClient(const PooledHttpClient* expected) {
    if (expected && slot().get() != expected) return;
    const auto dropped = std::exchange(slot(), nullptr);
    if (!dropped) return;
    dropped->m_closeRequested = true;
    dropped->closeIfIdle();
}

PooledHttpClient::PooledHttpClient(Millis connectLimit)
    : m_inner(std::make_unique<QNetworkAccessManager>()), m_connectLimit(connectLimit) {}

PooledHttpClient::~PooledHttpClient() = default;

void PooledHttpClient::closeIfIdle() {
    if (!m_closeRequested || m_closed || m_inFlight >= 1) return;
    m_closed = true;
    // No reply of it is in flight, so releasing the manager cannot cut an exchange short.
    m_inner.reset();
}

QCoro::Task<HttpExchange> PooledHttpClient::send(HttpRequest request, Millis limit) {
    // Counted from here, so the manager is not released while the trust store is read.
    ++m_inFlight;
    // The first request waits for the trust store to be read off the UI thread.
    const Shared<void> roots = trustedRootsLoaded();
    co_await roots;
    QNetworkRequest req(request.url);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
    req.setSslConfiguration(tlsConfiguration());
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.redirects == Redirects::SameOrigin ? QNetworkRequest::SameOriginRedirectPolicy
                                                                : QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = request.body ? m_inner->sendCustomRequest(req, request.method, *request.body)
                                        : m_inner->sendCustomRequest(req, request.method);
    // Qt's network thread takes in no more than this ahead of our reads, so an endless answer
    // waits on the socket, also while the UI thread is busy elsewhere.
    reply->setReadBufferSize(kReadBufferBytes);
    markStartup(QStringLiteral("first request sent"),
                QString::fromLatin1(request.method) + u' ' + request.url.host() + request.url.path());

    enum class Cut { None, Deadline, Connect, Size };
    Cut cut = Cut::None;
    bool sent = false;
    // The answer as it came, in the pieces read: joined only once whole, so an answer refused
    // at the cap never costs a copy on top.
    QByteArrayList parts;
    qint64 received = 0;
    // The time limits abort from the event loop, outside the timer callbacks.
    const auto cutShort = [reply, &cut](Cut why) {
        if (cut != Cut::None) return;
        cut = why;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // The connection limit is the socket's own wait, in real time as the system's would be; it
    // ends once the request is written, so it never limits a slow answer.
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&cutShort] { cutShort(Cut::Connect); });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&sent, &connectTimer] {
        sent = true;
        connectTimer.stop();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, &connectTimer, &QTimer::stop);
    // An answer past the cap ends at once, on the path that reads it, not whenever the UI
    // thread gets round to a queued abort.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, &cut, &parts, &connectTimer] {
        connectTimer.stop();
        if (cut != Cut::None || reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() <= kMaxAnswerBytes) return;
        cut = Cut::Size;
        parts.clear();
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &cut, &parts, &received] {
        if (cut != Cut::None) return;
        parts.append(reply->readAll());
        received += parts.back().size();
        if (received <= kMaxAnswerBytes) return;
        cut = Cut::Size;
        parts.clear();
        reply->abort();
    });
    connectTimer.start(m_connectLimit);
    Timer deadline = Clock::instance().singleShot(limit, [&cutShort] { cutShort(Cut::Deadline); });
    if (!reply->isFinished()) co_await qCoro(reply).waitForFinished();
    deadline.cancel();
    connectTimer.stop();
    if (cut == Cut::None) {
        parts.append(reply->readAll());
        received += parts.back().size();
    }

    HttpExchange exchange;
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (cut == Cut::Deadline) {
        exchange.failure = {HttpFailure::Kind::Timeout, QStringLiteral("Request timeout"), sent, false};
    } else if (cut == Cut::Connect) {
        exchange.failure = {HttpFailure::Kind::ConnectTimeout, QStringLiteral("HTTP connection timed out"), false, true};
    } else if (cut == Cut::Size || received > kMaxAnswerBytes) {
        exchange.failure = {HttpFailure::Kind::TooLarge,
                            QStringLiteral("answer larger than %1 bytes").arg(kMaxAnswerBytes), sent, false};
    } else if (status.isValid()) {
        HttpAnswer answer;
        answer.status = status.toInt();
        markStartup(QStringLiteral("first response"), QStringLiteral("HTTP ") + QString::number(answer.status));
        for (const auto& pair : reply->rawHeaderPairs()) answer.headers << pair;
        answer.body = parts.join();
        exchange.answer = std::move(answer);
    } else {
        const auto error = reply->error();
        exchange.failure = {HttpFailure::Kind::Client, reply->errorString(), sent,
                            error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::TimeoutError};
    }
    // Released later: the coroutine resumes inside the reply's own signal.
    reply->deleteLater();
    --m_inFlight;
    closeIfIdle();
    co_return exchange;
}

}  // namespace qm
