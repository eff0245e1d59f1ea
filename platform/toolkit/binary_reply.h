#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qm::toolkit {

class BinaryMessenger;

// Reply bytes of a message, or nothing when no handler was registered on its channel.
using ReplyBytes = std::optional<QByteArray>;
using ReplyCallback = std::function<void(ReplyBytes)>;

// The handler's way back to the sender. Copies share one answer: the first send() counts,
// later ones are logged and dropped. When the last copy goes without an answer the sender
// gets empty bytes, so no sender waits for ever on a handler that forgot to reply.
class BinaryReply {
public:
    void send(QByteArray bytes) const;

private:
    friend class BinaryMessenger;
    struct State;
    BinaryReply(QString channel, QPointer<BinaryMessenger> sender, ReplyCallback onReply);

    std::shared_ptr<State> m_state;
};

}  // namespace qm::toolkit
