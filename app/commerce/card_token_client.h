#pragma once

#include "app/commerce/payment_answers.h"
#include "common/build_settings.h"
#include "common/clock.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace qm {

// The card as the processor takes it: the number's digits, the month, the four-digit year
// and the CVC.
struct CardDetails {
    QString number;
    QString expMonth;
    QString expYear;
    QString cvc;
};

// The form fields in the processor's order, URL-encoded.
QByteArray cardTokenForm(const CardDetails& card);

// The one client of the card processor's token endpoint. It is apart from the service's
// transport on purpose: the card never travels with the service's token, room id, cache or
// retries. HTTPS only, TLS verified, no redirects followed, one attempt of at most 30 s.
// Nothing it handles (card, key, token) is logged or stored.
class CardTokenClient {
public:
    static constexpr Millis kTimeout{30'000};

    // The client of the run, for the processor named by the build settings.
    static CardTokenClient& shared();

    // `timeout` is shorter only in tests that wait for it on the real clock.
    explicit CardTokenClient(QString processorBase = buildSettings().cardProcessorBase, Millis timeout = kTimeout);
    ~CardTokenClient();
    CardTokenClient(const CardTokenClient&) = delete;
    CardTokenClient& operator=(const CardTokenClient&) = delete;

    // A failed exchange (no connection, time-out, unreadable body) is an error value.
    QCoro::Task<Result<CardTokenAnswer>> createToken(QString publishableKey, CardDetails card);

private:
    QString m_base;
    Millis m_timeout;
    // Lives as long as the client; the shared one for the whole run, so no reply outlives it.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace qm
