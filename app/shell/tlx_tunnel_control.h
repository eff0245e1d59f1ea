#pragma once

#include "app/service/tunnel_control.h"

#include <QPointer>

namespace qm {

class TlxProvider;

// Hands the app state the tunnel provider's status and its stop, without a view context.
class TlxTunnelControl : public TunnelControl {
public:
    explicit TlxTunnelControl(TlxProvider* provider);

    TunnelStatus status() const override;
    QCoro::Task<> toggleService() override;

private:
    QPointer<TlxProvider> m_provider;
};

}  // namespace qm
