/*
 * Runs one provider process for the broker and speaks the request and reply protocol with it over
 * a socket pair. launch() comes first: it starts the executable and opens the channel. Outgoing
 * requests get an id and wait in a pending map until the matching reply arrives or the provider
 * goes away. In the other direction the provider asks for network settings, which are checked,
 * recorded and answered, the first time with a tunnel descriptor. A closed channel and a finished
 * process both fail whatever is still pending.
 */
#include "platform/netext/provider_session.h"

#include "platform/netext/channel.h"
#include "platform/netext/protocol.h"
#include "platform/netext/tunnel_network_settings.h"

#include "common/log.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::netext {

namespace {
const Logger kLog(QStringLiteral("[netextd] "));
// How long a provider may linger after its channel closed, and how long the destructor waits for a
// killed one.
constexpr Millis kKillGrace{3000};

// Shapes a local failure like an error reply from the provider, so callers handle both in one
// path.
messages::Reply failedReply(const QString& why) {
    messages::Reply reply;
    reply.error = vpnError(VpnErrorCode::ConnectionFailed, why);
    return reply;
}
}

ProviderSession::ProviderSession(QString executable, bool realTun, QObject* parent)
    : QObject(parent), m_executable(std::move(executable)), m_realTun(realTun) {
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&m_process, &QProcess::finished, this, [this](int exitCode) {
        // Waiting callers hear of the failure before ended() is emitted.
        failPending();
        if (m_channel) m_channel->close(QStringLiteral("provider exited"));
        Q_EMIT ended(exitCode);
    });
}

ProviderSession::~ProviderSession() {
    // The close callback uses members of this object, so it must not fire during destruction.
    if (m_channel) m_channel->onClosed = nullptr;
    if (m_process.state() != QProcess::NotRunning) {
        // Without this, the kill below would run the finished handler and emit ended() from a
        // session being destroyed.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(int(kKillGrace.count()));
    }
    if (m_tunnelFd >= 0) ::close(m_tunnelFd);
}

std::optional<NetextError> ProviderSession::launch() {
    int pair[2];
    // Both ends start as close-on-exec; the flag is cleared for the child's end in the child
    // alone, so the broker's end does not leak into the provider.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("Cannot make the provider's socket"));
    const int childEnd = pair[1];
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QM_NETEXT_PROVIDER_FD"), QString::number(childEnd));
    // The broker may have been started by an app naming its own bundle; the provider's main
    // bundle is the one its executable lies in, where its resources are.
    environment.remove(QStringLiteral("QM_MAIN_BUNDLE"));
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(m_executable);
    // Only the provider's own end survives the exec; every other descriptor of ours is close-on-exec.
    m_process.setChildProcessModifier([childEnd] { ::fcntl(childEnd, F_SETFD, 0); });
    m_process.start();
    // Our copy of the child's end must stay open until the child has been started, and must be
    // closed afterwards: while the broker held it, the provider's exit would not show as end of
    // file on the channel.
    const bool started = m_process.waitForStarted();
    ::close(childEnd);
    if (!started) {
        ::close(pair[0]);
        return vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("The provider could not be started: ") + m_process.errorString());
    }
    m_channel = new Channel(pair[0], this);
    m_channel->onMessage = [this](const Json& message) { handleMessage(message); };
    m_channel->onClosed = [this](const QString& reason) {
        kLog.info(QStringLiteral("provider channel closed: ") + reason);
        failPending();
        // A provider that hung up but lingers is stopped the hard way.
        m_killTimer = Clock::instance().singleShot(kKillGrace, [this] {
            // A provider that exits within the grace period needs no kill.
            if (m_process.state() != QProcess::NotRunning) m_process.kill();
        });
    };
    return std::nullopt;
}

// onReply runs at most once: immediately when the send fails, otherwise on the matching reply or
// from failPending(). Callers must therefore expect it before request() has returned.
void ProviderSession::request(const char* type, Json body, std::function<void(const messages::Reply&)> onReply) {
    const qint64 id = m_nextId++;
    body["type"] = type;
    body["id"] = id;
    if (!m_channel || !m_channel->send(std::move(body))) {
        onReply(failedReply(QStringLiteral("The provider is not running")));
        return;
    }
    m_pending.emplace(id, std::move(onReply));
}

void ProviderSession::failPending() {
    // Emptied before the callbacks run, because one of them may make a new request and change the
    // map. It also makes a second call harmless when the channel closes and the process ends as
    // well.
    auto pending = std::exchange(m_pending, {});
    for (auto& [id, onReply] : pending) onReply(failedReply(QStringLiteral("The provider went away")));
}

void ProviderSession::startTunnel(const Json& options, const Json& protocol, std::function<void(std::optional<NetextError>)> done) {
    request(protocol::type::kStartTunnel, {{"options", options}, {"protocol", protocol}}, [done](const messages::Reply& reply) {
        done(reply.error);
    });
}

void ProviderSession::stopTunnel(int reason, std::function<void()> done) {
    // The reply's content is ignored: a provider that fails or has gone away counts as stopped, so
    // done always follows the release of the device.
    request(protocol::type::kStopTunnel, {{"reason", reason}}, [this, done](const messages::Reply&) {
        // A stopped tunnel leaves no device behind, even while its provider lingers.
        m_tunDevice.reset();
        done();
    });
}

void ProviderSession::sleep() {
    // Sent as a request although the answer is dropped, because the provider rejects a sleep
    // message that has no id.
    request(protocol::type::kProviderSleep, Json::object(), [](const messages::Reply&) {});
}

void ProviderSession::wake() {
    // Wake has no reply, so it takes no id and leaves nothing pending.
    if (m_channel) m_channel->send({{"type", protocol::type::kProviderWake}});
}

void ProviderSession::sendAppMessage(const QByteArray& data, std::function<void(std::optional<QByteArray>)> reply) {
    request(protocol::type::kAppMessage, {{"data", data.toBase64().toStdString()}}, [reply](const messages::Reply& answer) {
        const auto bytes = messages::readOptionalBytes(answer.result, "data");
        // An error reply and data that cannot be decoded both become nullopt, the value that also
        // stands for no answer.
        reply(answer.error || !bytes ? std::nullopt : *bytes);
    });
}

void ProviderSession::terminate() {
    // Hanging up is the signal to leave: the provider's runtime exits its event loop when its
    // channel closes.
    if (m_channel) m_channel->close(QStringLiteral("session ended by the broker"));
}

void ProviderSession::handleMessage(const Json& message) {
    // A provider that sends what it should not is cut off; its process is then ended.
    if (const auto handled = dispatch(message); !handled) {
        kLog.warning(QStringLiteral("malformed message from the provider: ") + handled.error().message);
        m_channel->close(QStringLiteral("malformed message from the provider"));
    }
}

Result<void> ProviderSession::dispatch(const Json& message) {
    const std::string type = message["type"].get<std::string>();
    if (type == protocol::type::kReply) {
        auto reply = messages::readReply(message);
        if (!reply) return std::move(reply).error();
        const auto it = m_pending.find(reply->id);
        // A reply nobody waits for is ignored, not treated as malformed.
        if (it == m_pending.end()) return {};
        auto onReply = std::move(it->second);
        // Taken out before the call, since the callback may start another request.
        m_pending.erase(it);
        onReply(*std::move(reply));
        return {};
    }
    if (type == protocol::type::kSetTunnelNetworkSettings) {
        const auto id = messages::readRequestId(message);
        if (!id) return id.error();
        messages::SetTunnelNetworkSettings request;
        if (const auto read = messages::read(message, request); !read) {
            // With a readable id the provider can be told of the error and keeps its channel;
            // without one there is nothing to answer, and the error above closes the line.
            refuseSettings(*id, QStringLiteral("The settings are malformed"));
            return {};
        }
        applyNetworkSettings(*id, request.settings);
        return {};
    }
    return Error::other(QStringLiteral("unexpected message ") + QString::fromStdString(type));
}

void ProviderSession::refuseSettings(qint64 id, const QString& why) {
    m_channel->send({{"type", protocol::type::kReply}, {"id", id}, {"error", toJson(vpnError(VpnErrorCode::ConfigurationInvalid, why))}});
}

void ProviderSession::applyNetworkSettings(qint64 id, const TunnelNetworkSettings& settings) {
    // The checks come before any device is made, so rejected settings change nothing in the
    // session.
    if (const auto rejection = rejectionOf(settings)) {
        refuseSettings(id, *rejection);
        return;
    }
    Json reply{{"type", protocol::type::kReply}, {"id", id}};
    // Three outcomes: an error, a descriptor to hand over, or -1 for success with nothing to send.
    const auto handOver = tunnelDescriptor(settings);
    if (!handOver) {
        kLog.error(QStringLiteral("no tunnel device: ") + handOver.error().message);
        reply["error"] = toJson(vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("The tunnel device could not be made")));
        m_channel->send(std::move(reply));
        return;
    }
    m_networkSettings = toJson(settings);
    kLog.info(QStringLiteral("tunnel settings applied: ") + QString::fromStdString(m_networkSettings.dump()));
    // The first accepted settings normally give true and a descriptor; later ones give false and
    // -1, and the provider keeps the one it has.
    reply["result"] = {{"descriptor", *handOver >= 0}};
    m_channel->send(std::move(reply), *handOver);
}

Result<int> ProviderSession::tunnelDescriptor(const TunnelNetworkSettings& settings) {
    // One tunnel gets one descriptor. stopTunnel releases a real device, so settings sent after
    // that make a new one.
    if (m_tunnelFd >= 0 || m_tunDevice) return -1;
    if (m_realTun) {
        auto device = TunDevice::create(settings);
        if (!device) return device.error();
        m_tunDevice = std::move(*device);
        kLog.info(QStringLiteral("tunnel device ") + m_tunDevice->name() + QStringLiteral(" made; excluded routes are not applied"));
        // The channel owns what it sends; the device keeps its own descriptor.
        const int copy = ::fcntl(m_tunDevice->descriptor(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return Error::io(QStringLiteral("cannot copy the tunnel descriptor"));
        return copy;
    }
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so one read returns one packet, as on a TUN device.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    // The broker's end is held until the destructor, so the provider does not see its tunnel hang
    // up.
    m_tunnelFd = pair[0];
    return pair[1];
}

}  // namespace qm::netext
