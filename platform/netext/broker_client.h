#pragma once

#include "common/clock.h"
#include "platform/netext/messages.h"
#include "platform/netext/netext_error.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

namespace qm::netext {

class Channel;

// The app's line to netextd, on the thread that made it (the main thread). Connects on first
// use and starts the broker when none answers ($QM_NETEXTD, else "netextd" beside the
// program); requests made while it starts wait and go out once it answers. Every reply and
// event is delivered later through the event loop, never from inside the call that caused it.
class BrokerClient : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using ReplyHandler = std::function<void(const Json& result, const std::optional<NetextError>& error)>;
    using ActivationHandler = std::function<void(const messages::ActivationEvent& event)>;

    // The process's client, named by the main bundle's identifier (else the program's name).
    static BrokerClient& shared();
    explicit BrokerClient(QString bundleId, QObject* parent = nullptr);
    ~BrokerClient() override;

    // The request's id, or 0 when it could not be sent (the handler then gets the error).
    qint64 request(const char* type, Json body, ReplyHandler handler);
    // Sends "activate" and routes the request's later events to `onEvent`.
    void activate(Json body, ActivationHandler onEvent);
    void answerReplacement(qint64 requestId, bool replace);

    // The last status the broker reported for a configuration (1 when it never did).
    int status(const QString& configId) const { return m_statuses.value(configId, 1); }
    QString bundleId() const { return m_bundleId; }

Q_SIGNALS:
    void statusChanged(const QString& configId, int status);

private:
    // One attempt that does not block; true when the channel is open.
    bool connectNow();
    // Starts the broker and keeps trying to connect on the clock; false when it cannot start.
    bool startBroker();
    void giveUpConnecting();
    void failEverything();
    void handle(const Json& message);
    Result<void> deliver(const Json& message);
    void noteStatus(const QString& configId, int status);
    void disconnected();
    void failLater(ReplyHandler handler, const NetextError& error);

    QString m_bundleId;
    QPointer<Channel> m_channel;
    qint64 m_nextId = 1;
    std::map<qint64, ReplyHandler> m_pending;
    std::map<qint64, ActivationHandler> m_activations;
    QHash<QString, int> m_statuses;
    std::vector<Json> m_waiting;  // requests made while the broker starts
    Timer m_retryTimer;
    int m_tries = 0;
};

}  // namespace qm::netext
