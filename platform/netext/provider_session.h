#pragma once

#include "common/clock.h"
#include "platform/netext/messages.h"
#include "platform/netext/netext_error.h"
#include "platform/netext/tun_device.h"

#include <QObject>
#include <QProcess>

#include <functional>
#include <map>
#include <optional>

namespace qm::netext {

class Channel;

// One running provider process for one configuration: started with one end of a socket pair
// inherited as $QM_NETEXT_PROVIDER_FD, driven over it, and told its tunnel settings apply.
// The tunnel descriptor handed back is one end of a socket pair whose other end the session
// keeps while it lives, or, with `realTun`, a TUN device that lives until the tunnel stops.
class ProviderSession : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    ProviderSession(QString executable, bool realTun, QObject* parent = nullptr);
    ~ProviderSession() override;

    std::optional<NetextError> launch();
    void startTunnel(const Json& options, const Json& protocol, std::function<void(std::optional<NetextError>)> done);
    void stopTunnel(int reason, std::function<void()> done);
    void sleep();
    void wake();
    void sendAppMessage(const QByteArray& data, std::function<void(std::optional<QByteArray>)> reply);
    // Closes the channel; the provider leaves when it sees the hang-up, or is killed shortly after.
    void terminate();

    const Json& networkSettings() const { return m_networkSettings; }
    qint64 processId() const { return m_process.processId(); }

Q_SIGNALS:
    void ended(int exitCode);

private:
    void request(const char* type, Json body, std::function<void(const messages::Reply& reply)> onReply);
    void handleMessage(const Json& message);
    Result<void> dispatch(const Json& message);
    void applyNetworkSettings(qint64 id, const TunnelNetworkSettings& settings);
    void refuseSettings(qint64 id, const QString& why);
    void failPending();
    // The descriptor to hand over with the first settings, -1 when none is handed over.
    Result<int> tunnelDescriptor(const TunnelNetworkSettings& settings);

    QString m_executable;
    QProcess m_process;
    Channel* m_channel = nullptr;
    qint64 m_nextId = 1;
    std::map<qint64, std::function<void(const messages::Reply&)>> m_pending;
    Json m_networkSettings;
    int m_tunnelFd = -1;
    bool m_realTun = false;
    std::unique_ptr<TunDevice> m_tunDevice;
    Timer m_killTimer;
};

}  // namespace qm::netext
