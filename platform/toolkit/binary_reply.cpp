/*
 * Sends a handler's answer back to the sender's event loop at most once. The copies of a reply
 * share one State, whose flag rejects later answers and whose destructor answers if nobody did.
 */
#include "platform/toolkit/binary_reply.h"

#include "common/log.h"
#include "platform/toolkit/binary_messenger.h"

namespace qm::toolkit {

namespace {

const Logger kLog(QStringLiteral("[BinaryMessenger] "));

void post(const QPointer<BinaryMessenger>& sender, const ReplyCallback& onReply, QByteArray bytes) {
    // The QPointer is null once the sender is destroyed; the answer is then discarded.
    if (!sender || !onReply) return;
    QMetaObject::invokeMethod(
        sender.data(), [onReply, bytes = std::move(bytes)] { onReply(bytes); }, Qt::QueuedConnection);
}

}  // namespace

struct BinaryReply::State {
    State(QString channel, QPointer<BinaryMessenger> sender, ReplyCallback onReply)
        : channel(std::move(channel)), sender(std::move(sender)), onReply(std::move(onReply)) {}
    // A copied State would run the destructor's fallback a second time, so it is shared by pointer
    // only.
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    QString channel;
    QPointer<BinaryMessenger> sender;
    ReplyCallback onReply;
    bool answered = false;

    ~State() {
        if (answered || !onReply) return;
        kLog.warning(QStringLiteral("message on %1 was dropped without a reply").arg(channel));
        // The callback gets an engaged optional holding empty bytes, not the nullopt that means no
        // handler.
        post(sender, onReply, {});
    }
};

BinaryReply::BinaryReply(QString channel, QPointer<BinaryMessenger> sender, ReplyCallback onReply)
    : m_state(std::make_shared<State>(std::move(channel), std::move(sender), std::move(onReply))) {}

void BinaryReply::send(QByteArray bytes) const {
    if (std::exchange(m_state->answered, true)) {
        kLog.warning(QStringLiteral("second reply on %1 ignored").arg(m_state->channel));
        return;
    }
    post(m_state->sender, m_state->onReply, std::move(bytes));
}

}  // namespace qm::toolkit
