#pragma once

#include "common/clock.h"
#include "platform/netext/activation_registry.h"
#include "platform/netext/configuration_store.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QSocketNotifier;

namespace qm::netext {

class Channel;
class ProviderSession;

// netextd's core: plays the operating system for the VPN configurations of one user. It keeps
// the configurations and the activation state, runs one provider process per started
// configuration, tracks each connection's status (0 invalid .. 5 disconnecting) and tells
// every connected app about the changes of its own configurations.
class Broker : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        QString stateFolder;
        QString providersFolder;  // executables named by provider bundle identifier
        bool autoApprove = false;
        bool realTun = false;     // TUN devices instead of socket pairs; private network namespaces only
    };

    explicit Broker(Options options, QObject* parent = nullptr);
    ~Broker() override;

    bool load();
    bool listen(const QString& socketPath);

private:
    struct Client {
        qint64 id = 0;
        Channel* channel = nullptr;
        uid_t uid = 0;
        QString bundleId;  // set by "hello"
        bool greeted = false;
    };
    struct Connection {
        int status = 1;
        uid_t uid = 0;     // owner, kept so a removed configuration's last event reaches its app
        QString bundleId;
        std::optional<NetextError> lastDisconnectError;
        QPointer<ProviderSession> session;
        bool stopping = false;
        std::vector<std::function<void()>> onDisconnected;
        std::shared_ptr<Timer> stopDeadline;
    };
    struct PendingActivation {
        qint64 clientId = 0;
        qint64 requestId = 0;
        QString identifier;
        ActivationRegistry::Installed version;
        bool awaitingReplacementAnswer = false;
    };
    using Handler = void (Broker::*)(Client&, const Json&);

    void accept();
    void dispatch(Client& client, const Json& message);
    void reply(Client& client, const Json& request, Json result);
    void fail(Client& client, const Json& request, const NetextError& error);

    void onHello(Client&, const Json&);
    void onLoadAll(Client&, const Json&);
    void onLoad(Client&, const Json&);
    void onSave(Client&, const Json&);
    void onRemove(Client&, const Json&);
    void onStart(Client&, const Json&);
    void onStop(Client&, const Json&);
    void onProviderMessage(Client&, const Json&);
    void onLastDisconnectError(Client&, const Json&);
    void onActivate(Client&, const Json&);
    void onReplacementAction(Client&, const Json&);
    void onDescribe(Client&, const Json&);
    void onApprove(Client&, const Json&);
    void onFail(Client&, const Json&);
    void onDefer(Client&, const Json&);
    void onReset(Client&, const Json&);
    void onAutoApprove(Client&, const Json&);
    void onSleep(Client&, const Json&);
    void onWake(Client&, const Json&);

    const ConfigurationStore::Record* recordFor(Client& client, const Json& request);
    Json describeConfiguration(const ConfigurationStore::Record& record) const;
    int statusOf(const QString& configId) const;
    void setStatus(const QString& configId, int status);
    void stopConnection(const QString& configId, std::function<void()> done);
    void sessionEnded(const QString& configId, int exitCode);
    QString providerExecutable(const QString& bundleId) const;
    void sendActivationEvent(qint64 clientId, qint64 requestId, Json event);
    void finishActivations(const QString& identifier, const std::function<Json(PendingActivation&)>& outcome);

    Options m_options;
    ConfigurationStore m_store;
    ActivationRegistry m_activations;
    int m_listenFd = -1;
    QSocketNotifier* m_listener = nullptr;
    qint64 m_nextClientId = 1;
    std::map<qint64, std::unique_ptr<Client>> m_clients;
    QHash<QString, Connection> m_connections;
    std::vector<PendingActivation> m_pendingActivations;
    const std::map<std::string, Handler> m_handlers;
};

}  // namespace qm::netext
