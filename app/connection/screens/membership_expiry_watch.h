#pragma once

#include "common/clock.h"
#include "common/tunnel_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qm {

class TlxProvider;
namespace ui { class Page; }

// True once the status read is not started: at once, or after up to 20 reads 100 ms apart.
QCoro::Task<bool> waitForTunnelStop(std::function<TunnelStatus()> readStatus);

// Stops a running tunnel once the membership's expiry time has passed, checked every 60 s,
// on every change of the account and when the app returns; tells the user once per expiry.
class MembershipExpiryWatch : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kInterval{60'000};
    static constexpr Millis kNoticeDuration{3000};

    explicit MembershipExpiryWatch(ui::Page* page);

    // Starts the 60 s check and runs one at once.
    void start();
    void stop();
    void checkMembershipExpiry();

    bool expiryNoticeShown() const { return m_expiryNoticeShown; }
    bool expiryDisconnectRunning() const { return m_expiryDisconnectRunning; }

private:
    QCoro::Task<> disconnectOnExpiry(QPointer<TlxProvider> provider);
    QCoro::Task<> refreshMembershipAfterExpiry();

    QPointer<ui::Page> m_page;
    Timer m_expiryTimer;
    bool m_expiryDisconnectRunning = false;
    bool m_expiryNoticeShown = false;
};

}  // namespace qm
