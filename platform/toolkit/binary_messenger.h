#pragma once

#include "platform/toolkit/binary_reply.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <map>

namespace qm::toolkit {

using MessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;
using HandlerId = quint64;

// One end of the byte pipe between App and the host. What one end sends reaches the handler
// registered under that channel name on the other end. Both hops go through the event loop:
// a handler never runs inside send(), and a reply never reaches its sender inside the
// handler's answer.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static void link(BinaryMessenger& a, BinaryMessenger& b);

    // One handler per channel: a new one replaces the old; an empty one removes it.
    HandlerId setMessageHandler(const QString& channel, MessageHandler handler);
    // Removes the handler only while it is still the one registered under `id`, so an old
    // listener going away cannot unhook the one that replaced it. False when it was not.
    bool removeMessageHandler(const QString& channel, HandlerId id);

    // onReply may be empty when the answer does not matter.
    void send(const QString& channel, QByteArray message, ReplyCallback onReply);
    QCoro::Task<ReplyBytes> send(QString channel, QByteArray message);

private:
    struct Registration {
        HandlerId id;
        MessageHandler handler;
    };

    void deliver(const QString& channel, const QByteArray& message, QPointer<BinaryMessenger> sender,
                 ReplyCallback onReply);

    QPointer<BinaryMessenger> m_peer;
    std::map<QString, Registration> m_handlers;
    HandlerId m_lastId = 0;
};

}  // namespace qm::toolkit
