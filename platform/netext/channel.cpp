/*
 * Sends and receives framed JSON messages, with optional file descriptors, over a non-blocking
 * Unix socket. send() queues a frame and flush() writes as much as the socket takes, resuming from
 * the write notifier. readReady() drains the socket, stores incoming descriptors and hands each
 * complete frame to onMessage. Errors, a hang-up and an overfull queue all end in close(), which
 * releases the descriptors still held and calls onClosed last.
 */
#include "platform/netext/channel.h"

#include "platform/netext/protocol.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::netext {

namespace {
// Sizes the control buffer of one recvmsg; the kernel discards descriptors that do not fit.
constexpr int kMaxDescriptorsPerRead = 4;
}

// Takes ownership of the descriptor, which close() gives back to the system.
Channel::Channel(int fd, QObject* parent) : QObject(parent), m_fd(fd) {
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    // An idle socket is nearly always writable, so this notifier would fire without end; flush()
    // enables it only while data is left over.
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &Channel::readReady);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Channel::flush);
}

Channel::~Channel() {
    // The owner is not told of a close that comes from destroying the channel.
    onClosed = nullptr;
    close(QString());
}

// Owns the descriptor from the call on, and closes it on failure too. False with the channel still
// open means the message could not be framed; otherwise the channel is closed.
bool Channel::send(Json message, int descriptor) {
    message["v"] = protocol::kProtocolVersion;
    QByteArray frame = encodeFrame(message);
    if (!isOpen() || frame.isEmpty()) {
        if (descriptor >= 0) ::close(descriptor);
        return false;
    }
    if (queuedBytes() + frame.size() > kMaxQueuedBytes) {
        if (descriptor >= 0) ::close(descriptor);
        close(QStringLiteral("the peer does not read its messages"));
        return false;
    }
    m_outgoing.push_back({std::move(frame), descriptor});
    flush();
    // A peer gone before we noticed refuses the write, and the channel closes inside flush():
    // the message never left, which the caller must hear.
    return isOpen();
}

qint64 Channel::queuedBytes() const {
    qint64 total = 0;
    // flush() trims what it has sent, so a half-written frame counts only for its remainder.
    for (const auto& item : m_outgoing) total += item.bytes.size();
    return total;
}

// Gives out the oldest descriptor first, and the caller must close it. Nothing here ties a
// descriptor to a message, so callers have to take them in the order the messages arrive.
int Channel::takeDescriptor() {
    if (m_received.empty()) return -1;
    const int fd = m_received.front();
    m_received.pop_front();
    return fd;
}

void Channel::flush() {
    while (isOpen() && !m_outgoing.empty()) {
        Outgoing& head = m_outgoing.front();
        iovec part{head.bytes.data(), size_t(head.bytes.size())};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (head.descriptor >= 0) {
            header.msg_control = control;
            header.msg_controllen = sizeof(control);
            cmsghdr* slot = CMSG_FIRSTHDR(&header);
            slot->cmsg_level = SOL_SOCKET;
            slot->cmsg_type = SCM_RIGHTS;
            slot->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(slot), &head.descriptor, sizeof(int));
        }
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and by default
        // end the process; this way it is an ordinary error.
        const ssize_t sent = ::sendmsg(m_fd, &header, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            close(QStringLiteral("write failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
            // close() has emptied m_outgoing, so `head` must not be touched any more.
            return;
        }
        if (head.descriptor >= 0) {
            ::close(head.descriptor);  // the peer holds its own copy now
            // The descriptor travels with the first bytes and must not go twice: if 60 bytes of a
            // 100-byte frame are sent, the other 40 follow without it.
            head.descriptor = -1;
        }
        head.bytes.remove(0, qsizetype(sent));
        if (head.bytes.isEmpty()) m_outgoing.pop_front();
    }
    if (isOpen()) m_writeNotifier->setEnabled(!m_outgoing.empty());
}

void Channel::readReady() {
    // onMessage may delete this channel; the guard shows that without touching a member.
    QPointer<Channel> guard(this);
    char buffer[64 * 1024];
    for (;;) {
        iovec part{buffer, sizeof(buffer)};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptorsPerRead)] = {};
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        const ssize_t got = ::recvmsg(m_fd, &header, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        for (cmsghdr* slot = CMSG_FIRSTHDR(&header); slot; slot = CMSG_NXTHDR(&header, slot)) {
            if (slot->cmsg_level != SOL_SOCKET || slot->cmsg_type != SCM_RIGHTS) continue;
            // The length includes the header: on a 64-bit system a slot of 24 bytes has a 16-byte
            // header and 8 bytes of data, which is two descriptors.
            const size_t count = (slot->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(slot) + i * sizeof(int), sizeof(int));
                // Stored before the bytes are parsed, so a message handler can already take the
                // descriptor that came with its frame.
                m_received.push_back(fd);
            }
        }
        if (got <= 0) {
            close(got == 0 ? QStringLiteral("peer hung up") : QStringLiteral("read failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_reader.append(QByteArray(buffer, qsizetype(got)));
        // One read may complete several frames or none; a partial frame stays in m_reader until
        // more bytes come.
        for (;;) {
            Json message;
            QString why;
            const auto status = m_reader.next(message, why);
            if (status == FrameReader::Status::NeedMore) break;
            if (status == FrameReader::Status::Malformed) {
                close(QStringLiteral("malformed frame: ") + why);
                return;
            }
            if (onMessage) onMessage(message);
            if (!guard || !isOpen()) return;
        }
    }
}

// Covers descriptors received but never taken as well as those queued but not yet sent.
void Channel::releaseDescriptors() {
    for (int fd : m_received) ::close(fd);
    m_received.clear();
    for (auto& item : m_outgoing) {
        if (item.descriptor >= 0) ::close(item.descriptor);
    }
    m_outgoing.clear();
}

void Channel::close(const QString& reason) {
    if (!isOpen()) return;
    // The notifiers may be the ones calling us: stop them now, delete them later.
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_readNotifier = m_writeNotifier = nullptr;
    ::close(m_fd);
    // Cleared before onClosed runs, so a close() or send() made from that callback finds the
    // channel shut.
    m_fd = -1;
    releaseDescriptors();
    // Moved to a local first, so the callback runs at most once and stays alive even if the owner
    // replaces onClosed during it.
    if (auto closed = std::move(onClosed)) closed(reason);
}

}  // namespace qm::netext
