/*
 * Gives the app asynchronous requests to the broker process over one channel, and tracks the last
 * known status of each configuration. request() numbers a message, sends or queues it, and files
 * its handler under that number; deliver() later finds the handler again by the number in the
 * reply. Activations get a second table, because their events keep coming after the reply. When
 * the channel closes or the broker never answers, failEverything() empties both tables, reports
 * the loss to their handlers and sets the known statuses back to 1.
 */
#include "platform/netext/broker_client.h"

#include "common/log.h"
#include "platform/foundation/bundle.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/channel.h"
#include "platform/netext/protocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace qm::netext {

namespace {

namespace t = protocol::type;

// A broker just started answers within 150 tries 20 ms apart (3 s), or not at all.
constexpr int kConnectTries = 150;
constexpr Millis kConnectRetry{20};

QString brokerProgram() {
    const QString fromEnvironment = qEnvironmentVariable("QM_NETEXTD");
    return fromEnvironment.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/netextd") : fromEnvironment;
}

const Logger kLog(QStringLiteral("[netext] "));

// Builds locally the same kind of event the broker sends, so an activation's handler hears of a
// lost broker through its usual path.
messages::ActivationEvent failedActivation(qint64 requestId, NetextError error) {
    messages::ActivationEvent event;
    event.requestId = requestId;
    event.event = QLatin1String(protocol::activation::kFailed);
    event.error = std::move(error);
    return event;
}

// request() also gives this error for a message the open channel refuses for its size.
NetextError unavailable() {
    return vpnError(VpnErrorCode::ConfigurationReadWriteFailed, QStringLiteral("The VPN service is not available"));
}

}  // namespace

// Call it only once the QCoreApplication exists: that object becomes the parent, and its file path
// supplies the fallback name.
BrokerClient& BrokerClient::shared() {
    static BrokerClient* instance = [] {
        QString bundleId = foundation::Bundle::main().identifier();
        if (bundleId.isEmpty()) bundleId = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        return new BrokerClient(bundleId, QCoreApplication::instance());
    }();
    return *instance;
}

BrokerClient::BrokerClient(QString bundleId, QObject* parent) : QObject(parent), m_bundleId(std::move(bundleId)) {}

BrokerClient::~BrokerClient() {
    // The channel is a child, destroyed by ~QObject after this class's members are gone, so its
    // callback into them is cut first.
    if (m_channel) m_channel->onClosed = nullptr;
}

bool BrokerClient::connectNow() {
    const int fd = connectToBroker(brokerSocketPath());
    if (fd < 0) return false;
    // Success may come from a request() made between two ticks, so the timer is stopped here and
    // not in its own callback.
    m_retryTimer.cancel();
    m_channel = new Channel(fd, this);
    m_channel->onMessage = [this](const Json& message) { handle(message); };
    m_channel->onClosed = [this](const QString&) { disconnected(); };
    const qint64 id = m_nextId++;
    // The reply to "hello" carries the current statuses; they pass through noteStatus(), so only
    // those that differ from what is known raise a signal.
    m_pending.emplace(id, [this](const Json& result, const std::optional<NetextError>&) {
        const auto statuses = messages::readStatuses(result);
        if (!statuses) {
            kLog.warning(QStringLiteral("malformed statuses from the broker: ") + statuses.error().message);
            return;
        }
        for (const auto& item : *statuses) noteStatus(item.configId, item.status);
    });
    // This goes out before the waiting requests, since the broker learns the client's bundle
    // identifier from it.
    m_channel->send({{"type", t::kHello}, {"id", id}, {"bundleId", m_bundleId.toStdString()}});
    // What was asked while the broker started goes out now, in order.
    for (auto& waiting : std::exchange(m_waiting, {})) {
        // A write that closes the channel runs disconnected(), which nulls m_channel, hence the
        // test on each pass. The messages left over are dropped, but their handlers were already
        // in m_pending and get the error from failEverything().
        if (!m_channel || !m_channel->send(std::move(waiting))) break;
    }
    return true;
}

bool BrokerClient::startBroker() {
    // An active timer means a broker was already launched: the caller just queues its message, and
    // no second process is started.
    if (m_retryTimer.isActive()) return true;
    // Detached, so the broker does not end with the app that happened to start it.
    if (!QProcess::startDetached(brokerProgram(), {})) return false;
    // The broker is ready once it answers: retry on the clock, never blocking the thread.
    m_tries = 0;
    m_retryTimer = Clock::instance().repeating(kConnectRetry, [this] {
        if (connectNow()) return;
        if (++m_tries >= kConnectTries) giveUpConnecting();
    });
    return true;
}

void BrokerClient::giveUpConnecting() {
    m_retryTimer.cancel();
    kLog.warning(QStringLiteral("the VPN broker did not answer"));
    // The handlers of these messages sit in m_pending, so failEverything() still answers them.
    // With the timer stopped, the next request() launches a broker again.
    m_waiting.clear();
    failEverything();
}

void BrokerClient::failLater(ReplyHandler handler, const NetextError& error) {
    // Queued on this object, so the handler runs after the caller has returned, and not at all if
    // the client is destroyed first.
    QMetaObject::invokeMethod(this, [handler = std::move(handler), error] { handler(Json::object(), error); }, Qt::QueuedConnection);
}

qint64 BrokerClient::request(const char* type, Json body, ReplyHandler handler) {
    const qint64 id = m_nextId++;
    body["type"] = type;
    body["id"] = id;
    // A broker that died before its hang-up was read refuses the first write; the request
    // then goes to a broker started anew, as it would had the hang-up come first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool open = m_channel && m_channel->isOpen();
        // While a broker is starting, each new request also tries to connect. If that works,
        // connectNow() sends the older waiting messages first, so the order is kept.
        if (!open && !connectNow() && !startBroker()) break;
        if (!m_channel) {
            // Moving the body is fine here because the loop ends below; the send in the other
            // branch passes a copy, which a second attempt may need.
            m_waiting.push_back(std::move(body));
        } else if (!m_channel->send(body)) {
            if (m_channel && m_channel->isOpen()) break;  // refused for its size
            continue;
        }
        // Filed only after the send: a failed first attempt makes failEverything() take all of
        // m_pending, and this request must not fail with the older ones while it is being retried.
        // The reply cannot come too early, as it is read from the event loop.
        m_pending.emplace(id, std::move(handler));
        return id;
    }
    failLater(std::move(handler), unavailable());
    return 0;
}

void BrokerClient::activate(Json body, ActivationHandler onEvent) {
    // The reply handler is built before request() returns the id, so both share this cell, which
    // is filled in by the assignment.
    auto requestId = std::make_shared<qint64>(0);
    *requestId = request(t::kActivate, std::move(body), [this, requestId, onEvent](const Json&, const std::optional<NetextError>& error) {
        // A reply without error leaves the route in place for later events. If the route is
        // already gone, the activation has had its last event and must not get another.
        if (!error || m_activations.erase(*requestId) == 0) return;
        onEvent(failedActivation(*requestId, systemExtensionError(SystemExtensionErrorCode::Unknown, error->description)));
    });
    if (*requestId != 0) m_activations.emplace(*requestId, std::move(onEvent));
}

void BrokerClient::answerReplacement(qint64 requestId, bool replace) {
    // The "requestId" in the body names the activation being answered; request() adds a separate
    // "id" for this message itself.
    request(t::kReplacementAction, {{"requestId", requestId}, {"replace", replace}}, [](const Json&, const std::optional<NetextError>&) {});
}

void BrokerClient::handle(const Json& message) {
    // A broker that sends what it should not cannot be trusted with the rest either.
    if (const auto delivered = deliver(message); !delivered) {
        kLog.warning(QStringLiteral("malformed message from the broker: ") + delivered.error().message);
        if (m_channel) m_channel->close(QStringLiteral("malformed message"));
    }
}

// An error returned here makes handle() close the channel, so it is kept for messages that cannot
// be read. Replies and events with an unknown id, and unknown types, count as success and are
// ignored.
Result<void> BrokerClient::deliver(const Json& message) {
    const std::string type = message["type"].get<std::string>();
    if (type == t::kReply) {
        auto reply = messages::readReply(message);
        if (!reply) return std::move(reply).error();
        const auto it = m_pending.find(reply->id);
        if (it == m_pending.end()) return {};
        // Taken out of the table before the call, because the handler may make new requests or
        // lose the channel, and both change m_pending.
        auto handler = std::move(it->second);
        m_pending.erase(it);
        handler(reply->result, reply->error);
    } else if (type == t::kStatusEvent) {
        const auto event = messages::readStatusEvent(message);
        if (!event) return event.error();
        noteStatus(event->configId, event->status);
    } else if (type == t::kActivationEvent) {
        const auto event = messages::readActivationEvent(message);
        if (!event) return event.error();
        const auto it = m_activations.find(event->requestId);
        if (it == m_activations.end()) return {};
        // A copy, since the erase below destroys the stored function before it is called. Only the
        // finished and failed events end the route; others leave it for more.
        const auto onEvent = it->second;
        if (event->event == QLatin1String(protocol::activation::kFinished) || event->event == QLatin1String(protocol::activation::kFailed))
            m_activations.erase(it);
        onEvent(*event);
    }
    return {};
}

void BrokerClient::noteStatus(const QString& configId, int status) {
    if (configId.isEmpty()) return;
    // A configuration not seen before counts as 1, so a first report of 1 emits nothing while a
    // first report of 3 does. The new value is stored before the signal, so slots calling status()
    // see it.
    const int before = this->status(configId);
    m_statuses.insert(configId, status);
    if (before != status) Q_EMIT statusChanged(configId, status);
}

void BrokerClient::disconnected() {
    // This runs from inside the channel's own close(), so the channel can only be deleted later.
    if (m_channel) m_channel->deleteLater();
    m_channel = nullptr;
    failEverything();
}

// Both tables are emptied at once and only the answering is queued, so requests made in between
// are not failed with the old ones.
void BrokerClient::failEverything() {
    // Answer later: this may run inside a caller's own request.
    QMetaObject::invokeMethod(this, [this, pending = std::exchange(m_pending, {}), activations = std::exchange(m_activations, {})] {
        // An activate request has its reply handler here too, but its route has left
        // m_activations, so that handler does nothing and the loop below reports the failure once.
        for (auto& [id, handler] : pending) handler(Json::object(), unavailable());
        for (auto& [id, onEvent] : activations)
            onEvent(failedActivation(id, systemExtensionError(SystemExtensionErrorCode::Unknown, unavailable().description)));
        // Without the broker no tunnel runs: its providers leave with it.
        for (const QString& configId : m_statuses.keys()) noteStatus(configId, 1);
    }, Qt::QueuedConnection);
}

}  // namespace qm::netext
