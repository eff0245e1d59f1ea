#pragma once

#include "common/clock.h"
#include "platform/netext/activation_registry.h"
#include "platform/netext/configuration_store.h"
#include "platform/netext/messages.h"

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
    // Decodes a message into its typed request and runs the handler; a decode error drops the client.
    using Handler = std::function<Result<void>(Broker&, Client&, qint64 id, const Json& message)>;
    template <typename Request>
    static Handler typed(void (Broker::*handler)(Client&, qint64 id, const Request&));

    void accept();
    void dispatch(Client& client, const Json& message);
    void reply(Client& client, qint64 id, Json result);
    void fail(Client& client, qint64 id, const NetextError& error);

    void onHello(Client&, qint64, const messages::Hello&);
    void onLoadAll(Client&, qint64, const messages::NoArguments&);
    void onLoad(Client&, qint64, const messages::ConfigurationRef&);
    void onSave(Client&, qint64, const messages::Save&);
    void onRemove(Client&, qint64, const messages::ConfigurationRef&);
    void onStart(Client&, qint64, const messages::Start&);
    void onStop(Client&, qint64, const messages::ConfigurationRef&);
    void onProviderMessage(Client&, qint64, const messages::ProviderMessage&);
    void onLastDisconnectError(Client&, qint64, const messages::ConfigurationRef&);
    void onActivate(Client&, qint64, const messages::Activate&);
    void onReplacementAction(Client&, qint64, const messages::ReplacementAction&);
    void onDescribe(Client&, qint64, const messages::NoArguments&);
    void onApprove(Client&, qint64, const messages::ExtensionRef&);
    void onFail(Client&, qint64, const messages::FailActivation&);
    void onDefer(Client&, qint64, const messages::ExtensionRef&);
    void onReset(Client&, qint64, const messages::ExtensionRef&);
    void onAutoApprove(Client&, qint64, const messages::AutoApprove&);
    void onSleep(Client&, qint64, const messages::NoArguments&);
    void onWake(Client&, qint64, const messages::NoArguments&);

    const ConfigurationStore::Record* recordFor(Client& client, qint64 id, const QString& configId);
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
