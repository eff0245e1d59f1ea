#pragma once

#include "tests/fakes/service/answer.h"

#include <QList>
#include <QString>

#include <deque>
#include <vector>

namespace qm::test {

class FakeService;

// The card processor's token endpoint, POST "/v1/tokens", served by the fake service on its
// own host name. By default it checks the publishable key and the card and answers a token
// ({"id": "tok_..."}), or 402 with the processor's message for a declined or malformed card;
// scripted answers (slow, dropped, anything) go first, one per request.
class FakeCardProcessor {
public:
    static inline const QString kDeclinedCard = QStringLiteral("4000000000000002");
    static inline const QString kDeclinedMessage = QStringLiteral("Your card was declined.");

    FakeCardProcessor(FakeService& service, QString host);

    // The next requests get these answers in turn, then the default behaviour resumes.
    void script(QList<Answer> answers);
    // The base address the app's "card_processor_base" setting names for this host.
    QString base(quint16 port = 0) const;
    const QString& host() const { return m_host; }
    // Every token issued, in order.
    const std::vector<QString>& issuedTokens() const { return m_issued; }

private:
    Answer answer(const RecordedRequest& request);

    QString m_host;
    std::deque<Answer> m_scripted;
    std::vector<QString> m_issued;
};

}  // namespace qm::test
