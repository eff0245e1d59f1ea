/*
 * Plays a card processor's token endpoint on one host of the fake service. A request first uses up
 * a scripted answer if one is queued; otherwise it passes through the key check, the card checks
 * and the issue of a token. The first check to fail decides the answer, so their order matters
 * when several fields are wrong.
 */
#include "tests/fakes/service/card_processor.h"

#include "tests/fakes/service/fake_service.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;

// Splits at the first '=' and decodes both sides, so "card%5Bcvc%5D=123" is stored under
// "card[cvc]". Pairs without '=' are skipped, and a repeated key keeps its last value.
QHash<QString, QString> formFields(const QByteArray& body) {
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0) continue;
        // The plus signs must become spaces before percent-decoding; the other way round, an
        // encoded "%2B" would end up as a space too.
        const auto decode = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
        fields.insert(decode(pair.left(equals)), decode(pair.mid(equals + 1)));
    }
    return fields;
}

// The Luhn checksum, taken from the right with every second digit doubled. For "18" the sum is 8 +
// 2 = 10, which passes; a doubled 7 gives 14 and counts as 5. An empty string fails, although its
// sum is 0.
bool luhn(const QString& digits) {
    int sum = 0;
    bool doubled = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int digit = digits[i].digitValue();
        if (doubled && (digit *= 2) > 9) digit -= 9;
        sum += digit;
        doubled = !doubled;
    }
    return !digits.isEmpty() && sum % 10 == 0;
}

Answer failure(int status, const char* type, const QString& message) {
    const Json body{{"error", {{"type", type}, {"message", message.toStdString()}}}};
    return Answer{.status = status, .body = QByteArray::fromStdString(body.dump())};
}

}  // namespace

FakeCardProcessor::FakeCardProcessor(FakeService& service, QString host) : m_host(std::move(host)) {
    // The route's handler holds this object's address, so the processor must stay alive for as
    // long as the service can receive token requests.
    service.on(Route{"POST", QStringLiteral("/v1/tokens"), m_host}, [this](const RecordedRequest& request) { return answer(request); });
}

void FakeCardProcessor::script(QList<Answer> answers) {
    for (auto& answer : answers) m_scripted.push_back(std::move(answer));
}

QString FakeCardProcessor::base(quint16 port) const {
    return port ? QStringLiteral("https://%1:%2").arg(m_host).arg(port) : QStringLiteral("https://") + m_host;
}

Answer FakeCardProcessor::answer(const RecordedRequest& request) {
    // Scripted answers come before the key check, so they are given whatever the request contains,
    // and they issue no token.
    if (!m_scripted.empty()) {
        Answer next = m_scripted.front();
        m_scripted.pop_front();
        return next;
    }
    if (!request.header("Authorization").startsWith("Bearer pk_")) {
        return failure(401, "invalid_request_error", QStringLiteral("Invalid API Key provided"));
    }
    const auto fields = formFields(request.body);
    const QString number = fields.value(QStringLiteral("card[number]"));
    // toInt() gives 0 for missing or non-numeric text, which falls outside 1 to 12.
    const bool month = fields.value(QStringLiteral("card[exp_month]")).toInt() >= 1 && fields.value(QStringLiteral("card[exp_month]")).toInt() <= 12;
    const bool year = fields.value(QStringLiteral("card[exp_year]")).size() == 4;
    const bool cvc = fields.value(QStringLiteral("card[cvc]")).size() >= 3;
    // This number passes the Luhn check (8 + 2 = 10), so without this line it would earn a token
    // when the other fields are valid.
    if (number == kDeclinedCard) return failure(402, "card_error", kDeclinedMessage);
    if (!luhn(number)) return failure(402, "card_error", QStringLiteral("Your card number is incorrect."));
    if (!month || !year) return failure(402, "card_error", QStringLiteral("Your card's expiration date is incorrect."));
    if (!cvc) return failure(402, "card_error", QStringLiteral("Your card's security code is incorrect."));
    // Numbered from the tokens issued so far: the first is "tok_demo_1". Failed requests don't use
    // up a number.
    const QString token = QStringLiteral("tok_demo_%1").arg(m_issued.size() + 1);
    m_issued.push_back(token);
    const Json body{{"id", token.toStdString()}, {"object", "token"}, {"card", {{"last4", number.right(4).toStdString()}}}};
    return Answer{.body = QByteArray::fromStdString(body.dump())};
}

}  // namespace qm::test
