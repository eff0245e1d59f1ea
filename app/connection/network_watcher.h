#pragma once

#include "app/connection/connectivity.h"
#include "common/clock.h"
#include "common/tunnel_status.h"
#include "platform/toolkit/ui/app_lifecycle.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

class TlxProvider;

// Drops the transport's shared HTTP client, at most once a second, when the network changes,
// the tunnel comes up or goes down, or the app returns to the foreground: connections opened
// before such a change may lead nowhere now.
class NetworkWatcher final : public ui::LifecycleObserver {
public:
    using StatusGetter = std::function<TunnelStatus()>;
    using DropClient = std::function<void()>;

    static constexpr Millis kMinDropInterval{1000};

    // The one watcher of the run, on the platform's connectivity and the transport's client.
    static NetworkWatcher& instance();

    NetworkWatcher(Connectivity& connectivity, DropClient dropClient);
    ~NetworkWatcher() override;
    NetworkWatcher(const NetworkWatcher&) = delete;
    NetworkWatcher& operator=(const NetworkWatcher&) = delete;

    // Replaces any earlier attachment.
    void attach(TlxProvider& provider, StatusGetter statusGetter);
    void detach();
    void lifecycleStateChanged(ui::LifecycleState state) override;
    // `reason` ("network-changed", "tunnel-" and the status, "app-resumed") is for readers only.
    void requestClientDrop(const QString& reason);

private:
    void onConnectivityChanged(const QList<ConnectionKind>& kinds);
    void onProviderChanged();

    Connectivity& m_connectivity;
    DropClient m_dropClient;
    QPointer<TlxProvider> m_provider;
    StatusGetter m_statusGetter;
    std::optional<TunnelStatus> m_lastStatus;
    bool m_seenStatusChange = false;
    QMetaObject::Connection m_providerSubscription;
    QMetaObject::Connection m_connectivitySubscription;
    std::optional<QSet<ConnectionKind>> m_lastKinds;
    bool m_observing = false;
    bool m_wasInBackground = false;
    std::optional<std::int64_t> m_lastDrop;
};

// The app root's call: watch `provider` and its status.
void attachNetworkWatcher(NetworkWatcher& watcher, TlxProvider& provider);

}  // namespace qm
