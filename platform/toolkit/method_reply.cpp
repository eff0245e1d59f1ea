/*
 * Sends one answer for one method call through its BinaryReply. The copies of a MethodReply point
 * to one State, whose flag lets only the first answer through and whose destructor sends an error
 * if none came.
 */
#include "platform/toolkit/method_reply.h"

#include "common/log.h"
#include "platform/toolkit/method_codec.h"

namespace qm::toolkit {

namespace {
const Logger kLog(QStringLiteral("[MethodChannel] "));
}

struct MethodReply::State {
    State(QString method, BinaryReply reply) : method(std::move(method)), reply(std::move(reply)) {}
    // A copied State would have its own flag and destructor, and so could answer the same call
    // again.
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    QString method;
    BinaryReply reply;
    bool answered = false;

    void answer(QByteArray envelope) {
        // The flag is set before sending, so an answer given while send() is still running already
        // counts as the second.
        if (std::exchange(answered, true)) {
            kLog.warning(QStringLiteral("%1 was answered twice; the later answer is dropped").arg(method));
            return;
        }
        reply.send(std::move(envelope));
    }

    // Runs when the last MethodReply copy goes, not when the handler returns, so a handler may
    // keep a copy and answer later.
    ~State() {
        if (answered) return;
        kLog.warning(QStringLiteral("%1 was dropped without an answer").arg(method));
        reply.send(encodeErrorEnvelope({QStringLiteral("NO_ANSWER"),
                                        QStringLiteral("The handler of %1 returned no answer").arg(method),
                                        {}}));
    }
};

MethodReply::MethodReply(QString method, BinaryReply reply)
    : m_state(std::make_shared<State>(std::move(method), std::move(reply))) {}

void MethodReply::success(Value value) const { m_state->answer(encodeSuccessEnvelope(value)); }

void MethodReply::error(QString code, QString message, Value details) const {
    m_state->answer(encodeErrorEnvelope({std::move(code), std::move(message), std::move(details)}));
}

void MethodReply::notImplemented() const { m_state->answer(encodeNotImplementedEnvelope()); }

}  // namespace qm::toolkit
