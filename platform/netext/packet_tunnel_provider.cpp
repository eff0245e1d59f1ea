/*
 * Runs a tunnel provider inside its own process and connects it to the broker over an inherited
 * socket. startSystemExtensionMode checks the socket, starts a second thread for the channel and
 * runs the main event loop. Requests from the broker are decoded on the channel's thread, posted
 * to the main thread as provider entry calls, and answered through completion handlers that queue
 * the reply back. Network settings travel the other way, and their completions run on the
 * channel's thread. The runtime must be open before the provider gets its pointer, and is taken
 * apart in reverse.
 */
#include "platform/netext/packet_tunnel_provider.h"

#include "common/json.h"
#include "platform/netext/channel.h"
#include "platform/netext/messages.h"
#include "platform/netext/peer.h"
#include "platform/netext/protocol.h"
#include "platform/foundation/variant_json.h"

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::netext {

namespace t = protocol::type;
using Json = nlohmann::ordered_json;

// Owns the broker channel on its own thread (the "system's thread"): frames are read and
// written there, settings completions run there, and entry calls are posted to the main thread.
class ProviderRuntime : public QObject {
public:
    ProviderRuntime(int fd, PacketTunnelProvider& provider) : m_fd(fd), m_provider(provider) {}

    // Must run on the runtime's own thread, after moveToThread: the channel becomes a child of
    // this object, and a QObject child has to live in its parent's thread.
    void open() {
        m_channel = new Channel(m_fd, this);
        m_channel->onMessage = [this](const Json& message) { handle(message); };
        // A broker that hangs up is the normal end of a provider, hence status 0. The exit is
        // posted because this callback runs off the main thread.
        m_channel->onClosed = [](const QString&) { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection); };
    }

    // Any thread.
    void send(Json message) {
        QMetaObject::invokeMethod(this, [this, message = std::move(message)]() mutable { m_channel->send(std::move(message)); },
                                  Qt::QueuedConnection);
    }

    void reply(qint64 id, Json result) { send({{"type", t::kReply}, {"id", id}, {"result", std::move(result)}}); }

    // The id counter and the pending map are touched on the runtime's thread alone, so they need
    // no lock; that is why the whole body is queued, whatever thread calls.
    void applySettings(Json settings, std::function<void(std::optional<NetextError>)> completion) {
        QMetaObject::invokeMethod(this, [this, settings = std::move(settings), completion = std::move(completion)]() mutable {
            const qint64 id = m_nextId++;
            // A failed send completes at once and leaves no pending entry, since no reply will
            // come for that id.
            if (!m_channel->send({{"type", t::kSetTunnelNetworkSettings}, {"id", id}, {"settings", std::move(settings)}})) {
                completion(vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("The system is not reachable")));
                return;
            }
            m_settingsPending.emplace(id, std::move(completion));
        }, Qt::QueuedConnection);
    }

private:
    void onMain(std::function<void()> call) { QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection); }

    void handle(const Json& message) {
        // The system's messages are decoded before anything acts on them; a malformed one ends
        // the line to the broker, and with it this provider.
        if (const auto handled = dispatch(message); !handled) {
            std::fprintf(stderr, "provider: malformed message from the broker: %s\n", qPrintable(handled.error().message));
            m_channel->close(QStringLiteral("malformed message"));
        }
    }

    Result<void> dispatch(const Json& message) {
        const std::string type = message["type"].get<std::string>();
        PacketTunnelProvider& provider = m_provider;
        // Replies and wake are handled before the request id is read, because wake carries none
        // and readReply decodes a reply's id itself.
        if (type == t::kReply) return settingsApplied(message);
        if (type == t::kProviderWake) {
            onMain([&provider] { provider.wake(); });
            return {};
        }
        const auto id = messages::readRequestId(message);
        if (!id) return id.error();
        if (type == t::kStartTunnel) {
            messages::StartTunnel request;
            if (auto read = messages::read(message, request); !read) return read;
            {
                // Stored before the start is posted, so the provider already sees the new
                // configuration inside startTunnel. The lock is needed because
                // protocolConfiguration() may be called from other threads.
                std::lock_guard lock(provider.m_mutex);
                provider.m_protocol = request.protocol;
            }
            // Options that are not an object leave this nullopt, meaning started without options;
            // an empty object gives a map that is present but empty.
            std::optional<QVariantMap> map;
            if (request.options.is_object()) map = foundation::mapFromJson(request.options);
            onMain([this, &provider, id = *id, map] {
                // The handler may run on any thread because send() and reply() merely queue. The
                // id is captured by value to match the answer to this request.
                provider.startTunnel(map, [this, id](std::optional<NetextError> error) {
                    if (error) send({{"type", t::kReply}, {"id", id}, {"error", toJson(*error)}});
                    else reply(id, Json::object());
                });
            });
        } else if (type == t::kStopTunnel) {
            messages::StopTunnel request;
            if (auto read = messages::read(message, request); !read) return read;
            onMain([this, &provider, id = *id, reason = request.reason] {
                provider.stopTunnel(reason, [this, id] { reply(id, Json::object()); });
            });
        } else if (type == t::kAppMessage) {
            messages::AppMessage request;
            if (auto read = messages::read(message, request); !read) return read;
            onMain([this, &provider, id = *id, data = request.data] {
                provider.handleAppMessage(data, [this, id](std::optional<QByteArray> answer) {
                    // Null says that there was no answer, which differs from an empty one: the
                    // bytes "abc" become "YWJj", empty bytes become "", and nullopt becomes null.
                    reply(id, {{"data", answer ? Json(answer->toBase64().toStdString()) : Json(nullptr)}});
                });
            });
        } else if (type == t::kProviderSleep) {
            onMain([this, &provider, id = *id] { provider.sleep([this, id] { reply(id, Json::object()); }); });
        } else {
            // The error makes handle() close the channel, so an unknown type is as fatal as a
            // malformed message.
            return Error::other(QStringLiteral("unexpected message ") + QString::fromStdString(type));
        }
        return {};
    }

    Result<void> settingsApplied(const Json& message) {
        const auto reply = messages::readReply(message);
        if (!reply) return reply.error();
        // The flag may be absent, as in an error reply, and then counts as false.
        const auto descriptor = readBool(reply->result, "descriptor", false);
        if (!descriptor) return descriptor.error();
        const auto it = m_settingsPending.find(reply->id);
        // A reply to an unknown or already answered id is ignored and does not close the channel.
        if (it == m_settingsPending.end()) return {};
        auto completion = std::move(it->second);
        // Erased before the call, so a repeated reply cannot run the completion twice.
        m_settingsPending.erase(it);
        if (reply->error) {
            completion(reply->error);
            return {};
        }
        if (*descriptor) {
            const int fd = m_channel->takeDescriptor();
            // Stored before the completion runs, so a caller woken by it can read the descriptor
            // from packetFlow(). A later reply without a descriptor leaves the earlier one in
            // place.
            if (fd >= 0) m_provider.m_flow.m_fd.store(fd);
        }
        completion(std::nullopt);
        return {};
    }

    int m_fd;
    PacketTunnelProvider& m_provider;
    Channel* m_channel = nullptr;
    qint64 m_nextId = 1;
    // Completions waiting for the broker's reply, keyed by request id.
    std::map<qint64, std::function<void(std::optional<NetextError>)>> m_settingsPending;
};

void PacketTunnelProvider::handleAppMessage(const QByteArray&, std::function<void(std::optional<QByteArray>)> completionHandler) {
    completionHandler(std::nullopt);
}

void PacketTunnelProvider::sleep(std::function<void()> completionHandler) { completionHandler(); }

void PacketTunnelProvider::setTunnelNetworkSettings(const TunnelNetworkSettings& settings,
                                                    std::function<void(std::optional<NetextError>)> completionHandler) {
    // The pointer is set only while startSystemExtensionMode is serving the provider.
    if (!m_runtime) {
        completionHandler(vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("The provider is not running")));
        return;
    }
    m_runtime->applySettings(toJson(settings), std::move(completionHandler));
}

std::optional<TunnelProviderProtocol> PacketTunnelProvider::protocolConfiguration() const {
    std::lock_guard lock(m_mutex);
    return m_protocol;
}

bool isBrokerSocket(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    int domain = 0;
    socklen_t length = sizeof(domain);
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX) return false;
    const auto peer = peerCredentials(fd);
    // A socketpair records its creator's credentials on both ends. The broker makes the pair
    // before it starts this process, so the peer's pid is the parent's even though this end was
    // inherited.
    return peer && isPeerAllowed(peer->uid, ::geteuid()) && peer->pid == ::getppid();
}

int startSystemExtensionMode(std::unique_ptr<PacketTunnelProvider> provider) {
    bool ok = false;
    const int fd = qEnvironmentVariable("QM_NETEXT_PROVIDER_FD").toInt(&ok);
    // Removed so that processes started from here do not inherit a descriptor number that means
    // nothing to them.
    qunsetenv("QM_NETEXT_PROVIDER_FD");
    if (!ok || !isBrokerSocket(fd)) {
        std::fprintf(stderr, "provider: not started by the VPN broker (no inherited broker socket)\n");
        return 78;
    }
    // An extension logs to the broker's stderr, which may have lost its reader: a line then
    // fails with EPIPE instead of ending the tunnel.
    std::signal(SIGPIPE, SIG_IGN);
    QThread systemThread;
    systemThread.setObjectName(QStringLiteral("netext-provider"));
    ProviderRuntime runtime(fd, *provider);
    runtime.moveToThread(&systemThread);
    systemThread.start();
    // Blocks until the channel exists, so m_runtime never points to a runtime without one. Entry
    // calls that arrive meanwhile wait in the main thread's queue until exec() runs.
    QMetaObject::invokeMethod(&runtime, [&runtime] { runtime.open(); }, Qt::BlockingQueuedConnection);
    provider->m_runtime = &runtime;
    const int status = QCoreApplication::exec();
    provider->m_runtime = nullptr;
    // The channel has to be deleted on the thread it lives in, and an object can only be moved
    // away from its current thread by code running there. systemThread.thread() is the main
    // thread, where the runtime is destroyed on return.
    QMetaObject::invokeMethod(&runtime, [&runtime, &systemThread] {
        delete runtime.findChild<Channel*>();
        runtime.moveToThread(systemThread.thread());
    }, Qt::BlockingQueuedConnection);
    systemThread.quit();
    // Destroying a QThread that is still running aborts the process.
    systemThread.wait();
    return status;
}

}  // namespace qm::netext
