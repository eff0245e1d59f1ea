/*
 * Exchanges card details for a token with one form-encoded HTTPS POST to the card processor.
 * createToken checks the address, builds the request, waits for the reply against a deadline and
 * sorts the outcome into timeout, network error or an answer for readCardTokenAnswer.
 */
#include "app/commerce/card_token_client.h"

#include "app/service/trusted_roots.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace qm {
namespace {

QSslConfiguration tlsConfiguration() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // With no roots in the list, the default configuration's certificates stay in force.
    if (const auto roots = trustedRootsWithExtraCa(); !roots.isEmpty()) config.setCaCertificates(roots);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

void appendField(QByteArray& form, const char* name, const QString& value) {
    if (!form.isEmpty()) form.append('&');
    // Name and value are both encoded, so "card[number]" goes out as "card%5Bnumber%5D", and an &
    // or = inside a value cannot split the form.
    form.append(QUrl::toPercentEncoding(QString::fromLatin1(name)));
    form.append('=');
    form.append(QUrl::toPercentEncoding(value));
}

}  // namespace

QByteArray cardTokenForm(const CardDetails& card) {
    QByteArray form;
    appendField(form, "card[number]", card.number);
    appendField(form, "card[exp_month]", card.expMonth);
    appendField(form, "card[exp_year]", card.expYear);
    appendField(form, "card[cvc]", card.cvc);
    return form;
}

CardTokenClient& CardTokenClient::shared() {
    static CardTokenClient client;
    return client;
}

CardTokenClient::CardTokenClient(QString processorBase, Millis timeout)
    : m_base(std::move(processorBase)), m_timeout(timeout), m_network(std::make_unique<QNetworkAccessManager>()) {
    // A redirect comes back as a plain status; the key and the card details are not sent on to
    // another address.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

CardTokenClient::~CardTokenClient() = default;

// The arguments are taken by value because the coroutine outlives the call expression; references
// could dangle after the wait.
QCoro::Task<Result<CardTokenAnswer>> CardTokenClient::createToken(QString publishableKey, CardDetails card) {
    QUrl url(m_base);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        co_return Error::other(QStringLiteral("the card processor is not an https address"));
    }
    // Drops one trailing slash first, so a base path of "/api/" and one of "/api" both give
    // "/api/v1/tokens".
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/v1/tokens"));
    QNetworkRequest request(url);
    request.setSslConfiguration(tlsConfiguration());
    request.setRawHeader("Authorization", QByteArrayLiteral("Bearer ") + publishableKey.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    const QByteArray form = cardTokenForm(card);

    std::unique_ptr<QNetworkReply> reply(m_network->post(request, form));
    bool timedOut = false;
    // abort() finishes the reply and so ends the wait below. The lambda points into this
    // coroutine's frame, hence the cancel right after the wait.
    Timer deadline = Clock::instance().singleShot(m_timeout, [raw = reply.get(), &timedOut] {
        timedOut = true;
        raw->abort();
    });
    if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
    deadline.cancel();

    // Tested first, because an aborted reply also carries an error and would otherwise pass for a
    // network failure.
    if (timedOut) co_return Error::timeout(QStringLiteral("Request timeout"));
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP response arrived. An error status such as 402 is still an
    // answer and is read with its body.
    if (!status.isValid()) co_return Error::network(reply->errorString());
    co_return readCardTokenAnswer(status.toInt(), reply->readAll());
}

}  // namespace qm
