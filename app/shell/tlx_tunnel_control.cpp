/*
 * Forwards to the provider through a QPointer: once the provider is destroyed, status reads
 * stopped and a toggle does nothing.
 */
#include "app/shell/tlx_tunnel_control.h"

#include "app/connection/tlx_provider.h"

namespace qm {

TlxTunnelControl::TlxTunnelControl(TlxProvider* provider) : m_provider(provider) {}

TunnelStatus TlxTunnelControl::status() const { return m_provider ? m_provider->status() : TunnelStatus::stopped; }

QCoro::Task<> TlxTunnelControl::toggleService() {
    if (!m_provider) co_return;
    co_await m_provider->toggleService(nullptr, std::nullopt);
}

}  // namespace qm
