#pragma once

#include "tests/fakes/service/recorded_request.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <utility>

namespace qm::test {

// What the fake service does with one request: answer after an optional delay on the
// project's Clock (a test with a VirtualClock advances it to release the answer), or drop
// the connection without a word. QNetworkAccessManager resends a request whose connection
// closed before any answer (up to three times), so its callers see a drop only when every
// attempt is dropped.
struct Answer {
    int status = 200;
    QByteArray body = {};
    // Sent after Content-Length; a Content-Type given here replaces the JSON default.
    QList<std::pair<QByteArray, QByteArray>> headers = {};
    std::chrono::milliseconds delay{0};
    bool dropConnection = false;

    static Answer dropped() { return Answer{.dropConnection = true}; }

    Answer after(std::chrono::milliseconds wait) const;
    Answer withStatus(int code) const;
};

using Handler = std::function<Answer(const RecordedRequest&)>;

// The answers in turn; the last one repeats.
Handler inSequence(QList<Answer> answers);

// `answer` to at most `maxRequests` requests in any `window` of the project's Clock; beyond
// that HTTP 429 with the envelope the service uses for rate limiting.
Handler rateLimited(int maxRequests, std::chrono::milliseconds window, Answer answer);

}  // namespace qm::test
