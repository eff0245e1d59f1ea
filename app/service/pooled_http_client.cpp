#include "app/service/pooled_http_client.h"

#include "app/service/trusted_roots.h"
#include "common/startup_trace.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace qm {
namespace {

using namespace std::chrono_literals;

// An inactivity limit: it ends a connection attempt that gets nowhere.
constexpr int kConnectTimeoutMs = 10'000;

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

PooledHttpClient::PooledHttpClient() : m_inner(std::make_unique<QNetworkAccessManager>()) {}

PooledHttpClient::~PooledHttpClient() = default;

void PooledHttpClient::closeIfIdle() {
    if (!m_closeRequested || m_closed || m_inFlight >= 1) return;
    m_closed = true;
    // No reply of it is in flight, so releasing the manager cannot cut an exchange short.
    m_inner.reset();
}

QCoro::Task<HttpExchange> PooledHttpClient::send(HttpRequest request, Millis limit) {
    QNetworkRequest req(request.url);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
    req.setSslConfiguration(tlsConfiguration());
    req.setTransferTimeout(kConnectTimeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);

    ++m_inFlight;
    QNetworkReply* reply = request.body ? m_inner->sendCustomRequest(req, request.method, *request.body)
                                        : m_inner->sendCustomRequest(req, request.method);
    std::unique_ptr<QNetworkReply> owner(reply);
    markStartup(QStringLiteral("first request sent"),
                QString::fromLatin1(request.method) + u' ' + request.url.host() + request.url.path());
    bool sent = false;
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&sent] { sent = true; });
    Timer deadline = Clock::instance().singleShot(limit, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    if (!reply->isFinished()) co_await qCoro(reply).waitForFinished();
    deadline.cancel();

    HttpExchange exchange;
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        exchange.failure = {HttpFailure::Kind::Timeout, QStringLiteral("Request timeout"), sent, false};
    } else if (status.isValid()) {
        HttpAnswer answer;
        answer.status = status.toInt();
        markStartup(QStringLiteral("first response"), QStringLiteral("HTTP ") + QString::number(answer.status));
        for (const auto& pair : reply->rawHeaderPairs()) answer.headers << pair;
        answer.body = reply->readAll();
        exchange.answer = std::move(answer);
    } else {
        const auto error = reply->error();
        // A transfer that went quiet is cancelled by the client itself: a connect time-out.
        const bool quiet = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        exchange.failure = {HttpFailure::Kind::Client,
                            quiet ? QStringLiteral("HTTP connection timed out") : reply->errorString(), sent,
                            quiet || error == QNetworkReply::RemoteHostClosedError};
    }
    owner.reset();
    --m_inFlight;
    closeIfIdle();
    co_return exchange;
}

}  // namespace qm
