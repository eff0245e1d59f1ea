/*
 * Serves apps, and a control tool, over a local socket: it stores their VPN configurations, runs a
 * provider process for a started configuration and settles system-extension activations. accept()
 * gives a peer a Client and a Channel; a message goes through dispatch() and the m_handlers table
 * to a typed handler, which answers with reply() or fail(). Tunnel state lives in m_connections
 * and changes through setStatus(), which notifies the owning app's clients. Later callbacks carry
 * client or configuration ids and look them up again, as either may vanish meanwhile. load() has
 * to precede listen(), because a hello already reports from the store.
 */
#include "platform/netext/broker.h"

#include "platform/netext/broker_endpoint.h"
#include "platform/netext/channel.h"
#include "platform/netext/peer.h"
#include "platform/netext/protocol.h"
#include "platform/netext/provider_session.h"

#include "common/log.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace qm::netext {

namespace {

namespace t = protocol::type;

const Logger kLog(QStringLiteral("[netextd] "));
constexpr Millis kStopDeadline{5000};
constexpr int kUserInitiatedStop = 1;
constexpr int kConfigurationRemovedStop = 2;

// These numbers go to clients in status events and configuration descriptions. Their order matters
// too: onProviderMessage() treats values below Connecting as not running.
enum Status { Invalid = 0, Disconnected = 1, Connecting = 2, Connected = 3, Reasserting = 4, Disconnecting = 5 };

QString text(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

bool isControlMessage(const std::string& type) { return type.rfind("ctl.", 0) == 0; }

}  // namespace

// Wraps a handler taking a parsed request into the uniform signature of m_handlers. A message that
// does not read as Request returns its error to dispatch(), which closes the channel. An empty
// result means the message was well formed, not that the operation succeeded; handlers report that
// through fail().
template <typename Request>
Broker::Handler Broker::typed(void (Broker::*handler)(Client&, qint64 id, const Request&)) {
    return [handler](Broker& broker, Client& client, qint64 id, const Json& message) -> Result<void> {
        Request request;
        if (auto read = messages::read(message, request); !read) return read;
        (broker.*handler)(client, id, request);
        return {};
    };
}

// m_store and m_activations take the folder from m_options, since options has been moved from;
// m_options must therefore stay declared before them. The table doubles as the list of accepted
// types: a message type without an entry here makes dispatch() close the connection.
Broker::Broker(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_store(m_options.stateFolder),
      m_activations(m_options.stateFolder),
      m_handlers{{t::kHello, typed(&Broker::onHello)},
                 {t::kLoadAll, typed(&Broker::onLoadAll)},
                 {t::kLoad, typed(&Broker::onLoad)},
                 {t::kSave, typed(&Broker::onSave)},
                 {t::kRemove, typed(&Broker::onRemove)},
                 {t::kStart, typed(&Broker::onStart)},
                 {t::kStop, typed(&Broker::onStop)},
                 {t::kProviderMessage, typed(&Broker::onProviderMessage)},
                 {t::kLastDisconnectError, typed(&Broker::onLastDisconnectError)},
                 {t::kActivate, typed(&Broker::onActivate)},
                 {t::kReplacementAction, typed(&Broker::onReplacementAction)},
                 {t::kDescribe, typed(&Broker::onDescribe)},
                 {t::kApprove, typed(&Broker::onApprove)},
                 {t::kFail, typed(&Broker::onFail)},
                 {t::kDefer, typed(&Broker::onDefer)},
                 {t::kReset, typed(&Broker::onReset)},
                 {t::kAutoApprove, typed(&Broker::onAutoApprove)},
                 {t::kSleep, typed(&Broker::onSleep)},
                 {t::kWake, typed(&Broker::onWake)}} {}

Broker::~Broker() {
    // Detached so that a channel closing during the teardown does not call back into a
    // half-destroyed broker.
    for (auto& [id, client] : m_clients) client->channel->onClosed = nullptr;
    if (m_listenFd >= 0) ::close(m_listenFd);
}

bool Broker::load() { return m_store.load() && m_activations.load(); }

bool Broker::listen(const QString& socketPath) {
    m_listenFd = listenAsBroker(socketPath);
    if (m_listenFd < 0) return false;
    m_listener = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_listener, &QSocketNotifier::activated, this, &Broker::accept);
    return true;
}

void Broker::accept() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        const auto peer = peerCredentials(fd);
        if (!peer || !isPeerAllowed(peer->uid, ::geteuid())) {
            kLog.warning(QStringLiteral("refused a peer of uid %1").arg(peer ? int(peer->uid) : -1));
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->id = m_nextClientId++;
        // The uid comes from the socket's peer credentials, not from a message, and together with
        // the bundle identifier decides which configurations the client reaches.
        client->uid = peer->uid;
        client->channel = new Channel(fd, this);
        // Copied because client is moved into the map below. The callbacks look the client up by
        // id, so one that arrives after the removal finds nothing instead of a dangling reference.
        const qint64 id = client->id;
        client->channel->onMessage = [this, id](const Json& message) {
            if (auto it = m_clients.find(id); it != m_clients.end()) dispatch(*it->second, message);
        };
        client->channel->onClosed = [this, id](const QString& reason) {
            kLog.info(QStringLiteral("client %1 left: %2").arg(id).arg(reason));
            // Forgotten later: a channel may close while the clients are being walked.
            QMetaObject::invokeMethod(this, [this, id] {
                auto it = m_clients.find(id);
                if (it == m_clients.end()) return;
                it->second->channel->deleteLater();
                m_clients.erase(it);
                std::erase_if(m_pendingActivations, [id](const PendingActivation& p) { return p.clientId == id; });
            }, Qt::QueuedConnection);
        };
        m_clients.emplace(id, std::move(client));
    }
}

void Broker::dispatch(Client& client, const Json& message) {
    const std::string type = message["type"].get<std::string>();
    const auto handler = m_handlers.find(type);
    const auto id = messages::readRequestId(message);
    // Requests need an id, an app must say hello before anything else, and only known types pass.
    const bool wellFormed = handler != m_handlers.end() && id && (client.greeted || type == t::kHello || isControlMessage(type));
    if (!wellFormed) {
        client.channel->close(QStringLiteral("unexpected message ") + QString::fromStdString(type));
        return;
    }
    // An error here means that the request could not be read. client remains valid even if its
    // handler closed the channel, because the removal is queued for a later turn of the event
    // loop.
    if (const auto handled = handler->second(*this, client, *id, message); !handled) {
        kLog.warning(QStringLiteral("client %1 sent a malformed %2: %3").arg(client.id).arg(QString::fromStdString(type), handled.error().message));
        client.channel->close(QStringLiteral("malformed ") + QString::fromStdString(type));
    }
}

void Broker::reply(Client& client, qint64 id, Json result) {
    client.channel->send({{"type", t::kReply}, {"id", id}, {"result", std::move(result)}});
}

void Broker::fail(Client& client, qint64 id, const NetextError& error) {
    client.channel->send({{"type", t::kReply}, {"id", id}, {"error", toJson(error)}});
}

// Answers the request itself when the lookup fails, so on nullptr a caller must return without
// replying again. The lookup is given the client's uid and bundle identifier, and a miss is
// reported as a configuration that no longer exists.
const ConfigurationStore::Record* Broker::recordFor(Client& client, qint64 id, const QString& configId) {
    const auto* record = m_store.findOfApp(configId, client.uid, client.bundleId);
    if (!record) fail(client, id, vpnError(VpnErrorCode::ConfigurationStale, QStringLiteral("The configuration no longer exists")));
    return record;
}

Broker::Json Broker::describeConfiguration(const ConfigurationStore::Record& record) const {
    Json configuration = record.configuration;
    configuration["status"] = statusOf(record.id());
    return configuration;
}

int Broker::statusOf(const QString& configId) const {
    const auto it = m_connections.find(configId);
    return it == m_connections.end() ? Disconnected : it->status;
}

void Broker::setStatus(const QString& configId, int status) {
    Connection& connection = m_connections[configId];
    // Repeating the current status does nothing: no event is sent and no callback runs. Otherwise,
    // a configuration going from Connecting to Connected, say, is logged and sends status 3 to its
    // owner's clients.
    if (std::exchange(connection.status, status) == status) return;
    kLog.info(QStringLiteral("configuration %1 status %2").arg(configId).arg(status));
    if (status == Disconnected) {
        connection.stopping = false;
        for (auto& done : std::exchange(connection.onDisconnected, {})) done();
    }
    if (const auto* record = m_store.find(configId)) {
        connection.uid = record->uid;
        connection.bundleId = record->bundleId;
    }
    for (auto& [id, client] : m_clients) {
        const bool owner = connection.uid == client->uid && connection.bundleId == client->bundleId;
        if (client->greeted && owner) client->channel->send({{"type", t::kStatusEvent}, {"configId", configId.toStdString()}, {"status", status}});
    }
}

// --- App messages ---

void Broker::onHello(Client& client, qint64 id, const messages::Hello& request) {
    const QString& bundleId = request.bundleId;
    // A second hello would switch the identity under which the client's configurations are looked
    // up, so it ends the connection.
    if (client.greeted) {
        client.channel->close(QStringLiteral("bad hello"));
        return;
    }
    client.bundleId = bundleId;
    client.greeted = true;
    Json statuses = Json::array();
    for (const auto& record : m_store.ofApp(client.uid, bundleId))
        statuses.push_back({{"configId", record.id().toStdString()}, {"status", statusOf(record.id())}});
    reply(client, id, {{"statuses", statuses}});
}

void Broker::onLoadAll(Client& client, qint64 id, const messages::NoArguments&) {
    Json list = Json::array();
    for (const auto& record : m_store.ofApp(client.uid, client.bundleId)) list.push_back(describeConfiguration(record));
    reply(client, id, {{"configurations", list}});
}

void Broker::onLoad(Client& client, qint64 id, const messages::ConfigurationRef& request) {
    if (const auto* record = recordFor(client, id, request.configId)) reply(client, id, {{"configuration", describeConfiguration(*record)}});
}

void Broker::onSave(Client& client, qint64 id, const messages::Save& request) {
    Json configuration = request.configuration;
    if (auto error = m_store.save(client.uid, client.bundleId, configuration)) {
        fail(client, id, *error);
        return;
    }
    reply(client, id, {{"configuration", describeConfiguration(*m_store.find(text(configuration, "id")))}});
}

void Broker::onRemove(Client& client, qint64 id, const messages::ConfigurationRef& request) {
    const auto* record = recordFor(client, id, request.configId);
    if (!record) return;
    // Copied, because record must not be used once the store has removed it.
    const QString configId = record->id();
    // The owner is noted before the removal: setStatus() cannot look it up in the store
    // afterwards, yet needs it to tell the app that the status became Invalid.
    m_connections[configId].uid = record->uid;
    m_connections[configId].bundleId = record->bundleId;
    if (auto error = m_store.remove(configId)) {
        fail(client, id, *error);
        return;
    }
    // The tunnel of a removed configuration goes down; its connection becomes invalid.
    stopConnection(configId, [this, configId] {
        // stopConnection() runs this at once if nothing is up, otherwise on the disconnect. The
        // event goes first, as it needs the connection's owner; then a provider process that
        // outlived its tunnel is ended and the entry is dropped.
        setStatus(configId, Invalid);
        if (const auto session = m_connections[configId].session) session->terminate();
        m_connections.remove(configId);
    });
    reply(client, id, Json::object());
}

QString Broker::providerExecutable(const QString& bundleId) const {
    const QFileInfo file(m_options.providersFolder + QLatin1Char('/') + bundleId);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

void Broker::onStart(Client& client, qint64 id, const messages::Start& request) {
    const auto* record = recordFor(client, id, request.configId);
    if (!record) return;
    const QString configId = record->id();
    const int status = statusOf(configId);
    if (status != Disconnected && status != Invalid) {
        reply(client, id, Json::object());  // already up or on its way
        return;
    }
    if (!record->configuration.value("enabled", false)) {
        fail(client, id, vpnError(VpnErrorCode::ConfigurationDisabled, QStringLiteral("The configuration is not enabled")));
        return;
    }
    const Json protocol = record->configuration["protocol"];
    const QString bundleId = text(protocol, "providerBundleIdentifier");
    Connection& connection = m_connections[configId];
    // A provider process can outlive a stop: the finished stop sets Disconnected but leaves the
    // session in place until the process ends. A new start then reuses it instead of launching a
    // second one.
    if (!connection.session) {
        const QString executable = providerExecutable(bundleId);
        if (executable.isEmpty()) {
            fail(client, id, vpnError(VpnErrorCode::ConfigurationInvalid, QStringLiteral("No provider is installed for ") + bundleId));
            return;
        }
        auto* session = new ProviderSession(executable, m_options.realTun, this);
        if (auto error = session->launch()) {
            // The ended signal is connected after a successful launch, so a failed session is
            // deleted here without reaching sessionEnded().
            delete session;
            fail(client, id, *error);
            return;
        }
        connect(session, &ProviderSession::ended, this, [this, configId, session](int exitCode) {
            // Deletion is deferred because this runs inside a signal the session itself is
            // emitting.
            session->deleteLater();
            sessionEnded(configId, exitCode);
        });
        connection.session = session;
    }
    connection.lastDisconnectError.reset();
    setStatus(configId, Connecting);
    // The reply means that the start was accepted. Whether the tunnel came up arrives later as a
    // status event, 3 for Connected or 1 for Disconnected.
    reply(client, id, Json::object());
    connection.session->startTunnel(request.options, protocol, [this, configId](std::optional<NetextError> error) {
        Connection& current = m_connections[configId];
        if (current.status != Connecting) return;  // stopped or gone meanwhile
        if (!error) {
            setStatus(configId, Connected);
            return;
        }
        kLog.info(QStringLiteral("provider failed to start: ") + error->description);
        // Stored before the status changes, so a client that asks for the error on hearing
        // Disconnected finds it.
        current.lastDisconnectError = error;
        if (current.session) current.session->terminate();
        setStatus(configId, Disconnected);
    });
    // The provider holds its handoff now; kept on disk it would leave node credentials behind
    // a host that dies before it can drop them.
    if (const auto error = m_store.dropProviderConfiguration(configId))
        kLog.warning(QStringLiteral("could not drop the handed-over configuration: ") + error->description);
}

// Brings a tunnel down and runs done once it is Disconnected, or right away when there is nothing
// to stop. Callbacks are collected in onDisconnected and run by setStatus(), whichever way the
// disconnect comes about: the provider finishing, the deadline passing or the process exiting.
void Broker::stopConnection(const QString& configId, std::function<void()> done) {
    Connection& connection = m_connections[configId];
    if (connection.status == Disconnected || connection.status == Invalid || !connection.session) {
        setStatus(configId, Disconnected);
        done();
        return;
    }
    connection.onDisconnected.push_back(std::move(done));
    // A second stop during the first just adds its callback: stopTunnel is called once and the
    // single Disconnected serves both. setStatus() clears the flag again.
    if (std::exchange(connection.stopping, true)) return;
    setStatus(configId, Disconnecting);
    QPointer<ProviderSession> session = connection.session;
    // A provider that does not finish its stop in time is ended. Armed first: a stop that
    // completes at once may already drop this connection.
    connection.stopDeadline = std::make_shared<Timer>(Clock::instance().singleShot(kStopDeadline, [this, configId, session] {
        if (session && statusOf(configId) == Disconnecting) {
            kLog.warning(QStringLiteral("provider of %1 did not stop in time").arg(configId));
            delete session.data();
            setStatus(configId, Disconnected);
        }
    }));
    // onRemove() deletes the record before it stops the tunnel, so a missing record tells the two
    // causes apart: the provider gets 2 after a removal and 1 after a plain stop.
    session->stopTunnel(m_store.find(configId) ? kUserInitiatedStop : kConfigurationRemovedStop, [this, configId] {
        // setStatus() would create the entry anew, so a connection already dropped by onRemove()
        // must be skipped.
        if (m_connections.contains(configId)) setStatus(configId, Disconnected);
    });
}

void Broker::sessionEnded(const QString& configId, int exitCode) {
    auto it = m_connections.find(configId);
    if (it == m_connections.end()) return;
    // Cleared even when the connection is already down, so that the next start launches a new
    // process.
    it->session = nullptr;
    if (it->status == Disconnected || it->status == Invalid) return;
    // An exit during a requested stop is expected and leaves no error. A provider that quits with
    // code 3 while Connected records "exited unexpectedly (status 3)" before the Disconnected
    // event goes out.
    if (!it->stopping)
        it->lastDisconnectError = vpnError(VpnErrorCode::ConnectionFailed,
                                           QStringLiteral("The VPN provider exited unexpectedly (status %1)").arg(exitCode));
    setStatus(configId, Disconnected);
}

void Broker::onStop(Client& client, qint64 id, const messages::ConfigurationRef& request) {
    const auto* record = recordFor(client, id, request.configId);
    if (!record) return;
    stopConnection(record->id(), [] {});
    reply(client, id, Json::object());
}

void Broker::onProviderMessage(Client& client, qint64 id, const messages::ProviderMessage& request) {
    const auto* record = recordFor(client, id, request.configId);
    if (!record) return;
    const Connection& connection = m_connections[record->id()];
    // Status 0 and 1 are refused, while 2 to 5 pass, so messages also get through during
    // connecting and disconnecting.
    if (!connection.session || connection.status < Connecting) {
        fail(client, id, vpnError(VpnErrorCode::ConnectionFailed, QStringLiteral("The VPN session is not running")));
        return;
    }
    // The answer may come after the client has left, so the callback holds its id, not a
    // reference.
    const qint64 clientId = client.id;
    connection.session->sendAppMessage(request.data, [this, clientId, id](std::optional<QByteArray> answer) {
        auto it = m_clients.find(clientId);
        if (it == m_clients.end()) return;
        reply(*it->second, id, {{"data", answer ? Json(answer->toBase64().toStdString()) : Json(nullptr)}});
    });
}

void Broker::onLastDisconnectError(Client& client, qint64 id, const messages::ConfigurationRef& request) {
    const auto* record = recordFor(client, id, request.configId);
    if (!record) return;
    const auto& error = m_connections[record->id()].lastDisconnectError;
    reply(client, id, {{"error", error ? toJson(*error) : Json(nullptr)}});
}

// --- System-extension activation ---

void Broker::sendActivationEvent(qint64 clientId, qint64 requestId, Json event) {
    auto it = m_clients.find(clientId);
    if (it == m_clients.end()) return;
    event["type"] = t::kActivationEvent;
    event["requestId"] = requestId;
    it->second->channel->send(std::move(event));
}

void Broker::onActivate(Client& client, qint64 id, const messages::Activate& request) {
    PendingActivation pending{client.id, id, request.identifier, {request.shortVersion, request.bundleVersion}};
    if (pending.identifier.isEmpty()) {
        fail(client, id, systemExtensionError(SystemExtensionErrorCode::ExtensionNotFound, QStringLiteral("No extension identifier")));
        return;
    }
    reply(client, id, Json::object());
    const auto installed = m_activations.installed(pending.identifier);
    // Both versions count: with 1.0 (10) installed, a request for 1.0 (11) asks the app about
    // replacing, while 1.0 (10) again finishes at once. This test comes before autoApprove, which
    // therefore does not skip the question.
    if (installed && *installed != pending.version) {
        pending.awaitingReplacementAnswer = true;
        sendActivationEvent(client.id, pending.requestId,
                            {{"event", protocol::activation::kReplace},
                             {"existing", {{"shortVersion", installed->shortVersion.toStdString()}, {"bundleVersion", installed->bundleVersion.toStdString()}}},
                             {"replacement", {{"shortVersion", pending.version.shortVersion.toStdString()}, {"bundleVersion", pending.version.bundleVersion.toStdString()}}}});
        m_pendingActivations.push_back(pending);
        return;
    }
    if (installed || m_options.autoApprove) {
        m_activations.install(pending.identifier, pending.version);
        sendActivationEvent(client.id, pending.requestId, {{"event", protocol::activation::kFinished}, {"result", 0}});
        return;
    }
    // Waits here until onApprove(), onFail() or onDefer() settles it, or the client leaves.
    m_pendingActivations.push_back(pending);
    sendActivationEvent(client.id, pending.requestId, {{"event", protocol::activation::kNeedsApproval}});
}

void Broker::onReplacementAction(Client& client, qint64 id, const messages::ReplacementAction& request) {
    const qint64 requestId = request.requestId;
    // Request ids come from the clients and may coincide, so the client id belongs to the match.
    // Entries waiting for approval are not matched.
    auto it = std::find_if(m_pendingActivations.begin(), m_pendingActivations.end(), [&](const PendingActivation& p) {
        return p.clientId == client.id && p.requestId == requestId && p.awaitingReplacementAnswer;
    });
    if (it == m_pendingActivations.end()) {
        fail(client, id, systemExtensionError(SystemExtensionErrorCode::Unknown, QStringLiteral("No replacement is pending")));
        return;
    }
    // Erasing invalidates the iterator, hence the copy. With the entry gone, a repeated answer
    // gets an error.
    const PendingActivation pending = *it;
    m_pendingActivations.erase(it);
    reply(client, id, Json::object());
    if (!request.replace) {
        sendActivationEvent(client.id, requestId, {{"event", protocol::activation::kFailed},
                                                   {"error", toJson(systemExtensionError(SystemExtensionErrorCode::RequestCanceled, QStringLiteral("The request was canceled")))}});
        return;
    }
    m_activations.install(pending.identifier, pending.version);
    sendActivationEvent(client.id, requestId, {{"event", protocol::activation::kFinished}, {"result", 0}});
}

void Broker::finishActivations(const QString& identifier, const std::function<Json(PendingActivation&)>& outcome) {
    // Matches leave the pending list before outcome runs or an event is sent, so a request is
    // settled once. Entries still awaiting a replacement answer stay for onReplacementAction().
    std::vector<PendingActivation> matching;
    std::erase_if(m_pendingActivations, [&](const PendingActivation& p) {
        if (p.identifier != identifier || p.awaitingReplacementAnswer) return false;
        matching.push_back(p);
        return true;
    });
    for (auto& pending : matching) sendActivationEvent(pending.clientId, pending.requestId, outcome(pending));
}

// --- Control tool ---

void Broker::onDescribe(Client& client, qint64 id, const messages::NoArguments&) {
    Json configurations = Json::array();
    for (const auto& record : m_store.all()) {
        Json item = describeConfiguration(record);
        // Provider configurations carry credentials: show which keys exist, never their values.
        if (item["protocol"].contains("providerConfiguration") && item["protocol"]["providerConfiguration"].is_object()) {
            Json keys = Json::array();
            for (const auto& [key, value] : item["protocol"]["providerConfiguration"].items()) keys.push_back(key);
            item["protocol"]["providerConfiguration"] = {{"keys", keys}};
        }
        item["bundleId"] = record.bundleId.toStdString();
        const Connection& connection = m_connections[record.id()];
        item["lastDisconnectError"] = connection.lastDisconnectError ? toJson(*connection.lastDisconnectError) : Json(nullptr);
        item["providerPid"] = connection.session ? Json(connection.session->processId()) : Json(nullptr);
        item["networkSettings"] = connection.session ? connection.session->networkSettings() : Json(nullptr);
        configurations.push_back(item);
    }
    Json pending = Json::array();
    for (const auto& p : m_pendingActivations) pending.push_back(p.identifier.toStdString());
    reply(client, id, {{"configurations", configurations}, {"activations", m_activations.describe()},
                            {"pendingActivations", pending}, {"autoApprove", m_options.autoApprove}});
}

void Broker::onApprove(Client& client, qint64 id, const messages::ExtensionRef& request) {
    const QString& identifier = request.identifier;
    // Each waiting request installs the version it asked for; if several wait for one identifier,
    // the last in the list is what stays recorded.
    finishActivations(identifier, [this](PendingActivation& p) {
        m_activations.install(p.identifier, p.version);
        return Json{{"event", protocol::activation::kFinished}, {"result", 0}};
    });
    // Approval may come before an app has asked. The entry then has no versions, so a later
    // request for 1.0 differs from it and leads to the replacement question.
    if (!m_activations.installed(identifier)) m_activations.install(identifier, {});
    reply(client, id, Json::object());
}

void Broker::onFail(Client& client, qint64 id, const messages::FailActivation& request) {
    const NetextError error{kSystemExtensionErrorDomain, request.code, request.description};
    finishActivations(request.identifier, [&](PendingActivation&) {
        return Json{{"event", protocol::activation::kFailed}, {"error", toJson(error)}};
    });
    reply(client, id, Json::object());
}

void Broker::onDefer(Client& client, qint64 id, const messages::ExtensionRef& request) {
    finishActivations(request.identifier, [](PendingActivation&) {
        // Finishes with 1 instead of 0 and records nothing, so the identifier is no more installed
        // than before.
        return Json{{"event", protocol::activation::kFinished}, {"result", 1}};
    });
    reply(client, id, Json::object());
}

void Broker::onReset(Client& client, qint64 id, const messages::ExtensionRef& request) {
    m_activations.reset(request.identifier);
    reply(client, id, Json::object());
}

void Broker::onAutoApprove(Client& client, qint64 id, const messages::AutoApprove& request) {
    // Held in memory, not written to the state folder. Requests already waiting are not settled by
    // turning it on.
    m_options.autoApprove = request.enabled;
    reply(client, id, Json::object());
}

void Broker::onSleep(Client& client, qint64 id, const messages::NoArguments&) {
    for (const auto& connection : std::as_const(m_connections)) {
        // Tunnels still connecting or stopping are not told, and no status is changed here.
        if (connection.session && connection.status == Connected) connection.session->sleep();
    }
    reply(client, id, Json::object());
}

void Broker::onWake(Client& client, qint64 id, const messages::NoArguments&) {
    for (const auto& connection : std::as_const(m_connections)) {
        // The same condition as in onSleep(), evaluated anew: a tunnel that connected in between
        // gets a wake without a prior sleep.
        if (connection.session && connection.status == Connected) connection.session->wake();
    }
    reply(client, id, Json::object());
}

}  // namespace qm::netext
