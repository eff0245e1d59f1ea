#pragma once

#include "platform/netext/frame_reader.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class QSocketNotifier;

namespace qm::netext {

// One end of a connected Unix stream socket speaking the broker protocol. Reads and writes
// never block: output waits in a queue until the socket takes it. A descriptor can travel with
// a message (SCM_RIGHTS); received ones wait in order until taken. A malformed frame or a
// hang-up closes the channel and calls onClosed once. Lives on the thread that made it.
class Channel : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Takes ownership of `fd`, which must be a connected stream socket.
    explicit Channel(int fd, QObject* parent = nullptr);
    ~Channel() override;

    std::function<void(const Json&)> onMessage;
    std::function<void(const QString& reason)> onClosed;

    // Output waiting beyond this means the peer does not read: the channel closes.
    static constexpr qint64 kMaxQueuedBytes = 16 * 1024 * 1024;

    // Adds "v" to the message. `descriptor`, when given, is owned by the channel from here on
    // and closed once sent. False when closed (also when the peer turns out to have gone while
    // this message is written), when the message is over the size cap, or when the queue would
    // grow past kMaxQueuedBytes (the channel then closes).
    bool send(Json message, int descriptor = -1);
    // The oldest received descriptor not yet taken (the caller owns it), or -1.
    int takeDescriptor();
    void close(const QString& reason);
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

private:
    struct Outgoing {
        QByteArray bytes;
        int descriptor = -1;
    };
    qint64 queuedBytes() const;
    void readReady();
    void flush();
    void releaseDescriptors();

    int m_fd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    FrameReader m_reader;
    std::deque<Outgoing> m_outgoing;
    std::deque<int> m_received;
};

}  // namespace qm::netext
