/*
 * Builds variations of a scripted answer and handlers whose reply depends on earlier requests. The
 * copying methods leave the original answer untouched, so one answer can serve as a base for
 * several. The handlers keep their state behind shared pointers, so copies of one handler count
 * together.
 */
#include "tests/fakes/service/answer.h"

#include "common/clock.h"

#include <deque>
#include <memory>

namespace qm::test {

Answer Answer::after(std::chrono::milliseconds wait) const {
    Answer copy = *this;
    copy.delay = wait;
    return copy;
}

Answer Answer::withStatus(int code) const {
    Answer copy = *this;
    copy.status = code;
    return copy;
}

Handler inSequence(QList<Answer> answers) {
    Q_ASSERT(!answers.isEmpty());
    // Held by pointer because a lambda's captures are const when it is called, and because copies
    // of the handler must share one position.
    auto next = std::make_shared<qsizetype>(0);
    return [answers = std::move(answers), next](const RecordedRequest&) {
        // With two answers the indexes run 0, 1, 1, 1: the position keeps growing but the index
        // stops at the last answer.
        const auto index = std::min(*next, answers.size() - 1);
        ++*next;
        return answers[index];
    };
}

Handler rateLimited(int maxRequests, std::chrono::milliseconds window, Answer answer) {
    auto served = std::make_shared<std::deque<Millis>>();
    return [=](const RecordedRequest&) {
        const auto now = Clock::instance().monotonic();
        while (!served->empty() && now - served->front() >= window) served->pop_front();
        // Only served requests are counted, so refused ones don't prolong the limit. With 2 per
        // 1000 ms and requests served at 0 and 400, one at 900 gets 429 and one at 1000 is served,
        // as the entry from 0 has just left the window.
        if (std::ssize(*served) >= maxRequests) {
            return Answer{.status = 429,
                          .body = R"({"code":429,"message":"Rate limit exceeded","data":null})"};
        }
        served->push_back(now);
        return answer;
    };
}

}  // namespace qm::test
