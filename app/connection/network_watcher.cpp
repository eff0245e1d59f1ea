/*
 * Turns three kinds of event into requests to drop a shared HTTP client: connectivity reports,
 * provider changes and lifecycle changes. attach() records the current status and clears the other
 * baselines, then subscribes to the three sources. The handlers compare an event with what they
 * saw before and pass real changes to requestClientDrop(), which limits the rate. detach() undoes
 * the subscriptions and also runs before a new attachment and on destruction.
 */
#include "app/connection/network_watcher.h"

#include "app/connection/tlx_provider.h"
#include "app/service/pooled_http_client.h"

namespace qm {

NetworkWatcher& NetworkWatcher::instance() {
    static NetworkWatcher watcher(Connectivity::instance(), [] { PooledHttpClient::dropPooledClient(); });
    return watcher;
}

NetworkWatcher::NetworkWatcher(Connectivity& connectivity, DropClient dropClient)
    : m_connectivity(connectivity), m_dropClient(std::move(dropClient)) {}

NetworkWatcher::~NetworkWatcher() {
    detach();
}

void NetworkWatcher::attach(TlxProvider& provider, StatusGetter statusGetter) {
    detach();
    m_provider = &provider;
    m_statusGetter = std::move(statusGetter);
    m_lastStatus = m_statusGetter();
    m_seenStatusChange = false;
    m_lastKinds.reset();
    m_wasInBackground = false;
    // The connection's context is the provider, so it does not end with this watcher; the lambda
    // holds `this`, which is why the destructor calls detach().
    m_providerSubscription = QObject::connect(&provider, &TlxProvider::changed, &provider, [this] { onProviderChanged(); });
    m_connectivitySubscription = QObject::connect(&m_connectivity, &Connectivity::changed, &m_connectivity,
                                                  [this](const QList<ConnectionKind>& kinds) { onConnectivityChanged(kinds); });
    m_observing = ui::addLifecycleObserver(this);
}

void NetworkWatcher::detach() {
    QObject::disconnect(m_providerSubscription);
    m_provider.clear();
    m_statusGetter = nullptr;
    QObject::disconnect(m_connectivitySubscription);
    if (m_observing) ui::removeLifecycleObserver(this);
    m_observing = false;
}

void NetworkWatcher::onConnectivityChanged(const QList<ConnectionKind>& kinds) {
    QSet<ConnectionKind> current(kinds.begin(), kinds.end());
    // A tunnel coming up adds vpn to the kinds, and onProviderChanged() deals with the tunnel. So
    // {wifi} followed by {wifi, vpn} is no change here.
    current.remove(ConnectionKind::vpn);
    // The first report after an attach is only the baseline.
    const auto previous = std::exchange(m_lastKinds, current);
    if (!previous || *previous == current) return;
    requestClientDrop(QStringLiteral("network-changed"));
}

void NetworkWatcher::onProviderChanged() {
    if (!m_statusGetter) return;
    const TunnelStatus status = m_statusGetter();
    if (status == m_lastStatus) return;
    // The status is stored before the returns below, so a passing status such as starting drops
    // nothing but is still what the next change is compared with.
    const auto previous = std::exchange(m_lastStatus, status);
    // A provider made at "STOPPED" that finds the tunnel already up changes nothing on the network.
    if (!std::exchange(m_seenStatusChange, true) && previous == TunnelStatus::stopped && status == TunnelStatus::started) return;
    if (status == TunnelStatus::started || status == TunnelStatus::stopped || status == TunnelStatus::invalid) {
        requestClientDrop(QStringLiteral("tunnel-") + tunnelStatusText(status));
    }
}

void NetworkWatcher::lifecycleStateChanged(ui::LifecycleState state) {
    switch (state) {
    case ui::LifecycleState::detached:
    case ui::LifecycleState::hidden:
    case ui::LifecycleState::paused: m_wasInBackground = true; return;
    case ui::LifecycleState::resumed:
        if (std::exchange(m_wasInBackground, false)) requestClientDrop(QStringLiteral("app-resumed"));
        return;
    case ui::LifecycleState::inactive: return;
    }
}

// Counted from the last drop let through: after one at 10000 ms, a request at 10400 is discarded,
// not postponed, and one at 11000 passes.
void NetworkWatcher::requestClientDrop(const QString&) {
    const std::int64_t now = Clock::instance().nowUtcMs();
    // A clock set back lets the request through.
    if (m_lastDrop && now - *m_lastDrop >= 0 && now - *m_lastDrop < kMinDropInterval.count()) return;
    m_lastDrop = now;
    if (m_dropClient) m_dropClient();
}

void attachNetworkWatcher(NetworkWatcher& watcher, TlxProvider& provider) {
    watcher.attach(provider, [&provider] { return provider.status(); });
}

}  // namespace qm
