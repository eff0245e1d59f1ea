/*
 * Carries bytes between two linked ends that live on event loops. A send is queued on the peer,
 * whose deliver() looks the channel up and runs the handler, and the answer comes back through a
 * BinaryReply. A missing peer or handler answers with nullopt, which differs from an empty reply.
 */
#include "platform/toolkit/binary_messenger.h"

#include "common/async.h"

namespace qm::toolkit {

void BinaryMessenger::link(BinaryMessenger& a, BinaryMessenger& b) {
    a.m_peer = &b;
    b.m_peer = &a;
}

HandlerId BinaryMessenger::setMessageHandler(const QString& channel, MessageHandler handler) {
    // Ids start at 1, so the 0 returned here matches no registration.
    if (!handler) {
        m_handlers.erase(channel);
        return 0;
    }
    const HandlerId id = ++m_lastId;
    m_handlers.insert_or_assign(channel, Registration{id, std::move(handler)});
    return id;
}

bool BinaryMessenger::removeMessageHandler(const QString& channel, HandlerId id) {
    const auto it = m_handlers.find(channel);
    if (it == m_handlers.end() || it->second.id != id) return false;
    m_handlers.erase(it);
    return true;
}

void BinaryMessenger::send(const QString& channel, QByteArray message, ReplyCallback onReply) {
    QPointer<BinaryMessenger> self(this);
    if (!m_peer) {
        // Queued even though the outcome is known, so that the callback never runs inside send().
        if (onReply) QMetaObject::invokeMethod(this, [onReply] { onReply(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        m_peer.data(),
        [peer = m_peer, self, channel, message = std::move(message), onReply = std::move(onReply)] {
            peer->deliver(channel, message, self, onReply);
        },
        Qt::QueuedConnection);
}

// Takes its arguments by value, because a coroutine's reference parameters could dangle once it
// suspends.
QCoro::Task<ReplyBytes> BinaryMessenger::send(QString channel, QByteArray message) {
    Shared<ReplyBytes> reply;
    send(channel, std::move(message), [reply](ReplyBytes bytes) { reply.complete(std::move(bytes)); });
    co_return co_await reply;
}

void BinaryMessenger::deliver(const QString& channel, const QByteArray& message, QPointer<BinaryMessenger> sender,
                              ReplyCallback onReply) {
    // Looked up on arrival, so a handler registered after send() but before this runs still gets
    // the message.
    const auto it = m_handlers.find(channel);
    if (it == m_handlers.end()) {
        if (sender && onReply)
            QMetaObject::invokeMethod(sender.data(), [onReply] { onReply(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // A copy: the handler may replace or remove itself while it runs.
    const MessageHandler handler = it->second.handler;
    handler(message, BinaryReply(channel, std::move(sender), std::move(onReply)));
}

}  // namespace qm::toolkit
