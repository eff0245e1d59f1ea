// The configuration handoff to a system extension and the relay of its log lines into the
// host's "debug.log", which App tails. Lines are pulled when the tunnel comes up or goes down
// and when App asks, which it does only while its log panel shows them: an idle tunnel
// wakes neither the broker nor the extension.
#include "macos/host/core_bridge.h"

#include "common/log.h"
#include "macos/host/log_relay_answer.h"
#include "macos/host/main_thread.h"
#include "platform/foundation/app_group.h"
#include "platform/foundation/log_file.h"

#include <QDateTime>

namespace qm {

namespace {

using namespace std::chrono_literals;

const Logger kLog(QStringLiteral("[CoreBridge] "));

bool isRelayed(std::int64_t status) { return status >= 2 && status <= 5; }

}  // namespace

std::optional<QVariantMap> CoreBridge::makeHandoff(const QString& config) const {
    if (!m_system.packaging.systemExtensionMode) return std::nullopt;
    if (!foundation::appGroupContainerPath(kSystemExtensionAppGroup)) {
        kLog.error(QStringLiteral("makeHandoff: no App Group container"));
        return std::nullopt;
    }
    return QVariantMap{{QStringLiteral("config"), config}};
}

void CoreBridge::updateLogRelay(std::int64_t status) {
    if (!m_system.packaging.systemExtensionMode) return;
    const std::int64_t previous = std::exchange(m_logRelayLastStatus, status);
    if (isRelayed(status)) {
        if (!isRelayed(previous)) pullProviderLog({});
        return;
    }
    // The lines the extension wrote before it stopped.
    if (isRelayed(previous)) pullProviderLog({});
    if (status == 1 && previous > 1) appendLastDisconnectError();
}

void CoreBridge::pullLogForApp(const toolkit::MethodReply& reply) {
    // Nothing to pull: without a system extension Packetry writes the shared file itself.
    if (!m_system.packaging.systemExtensionMode || !m_vpnManager || !isRelayed(m_logRelayLastStatus)) return reply.success(false);
    pullProviderLog(reply);
}

void CoreBridge::pullProviderLog(std::optional<toolkit::MethodReply> reply) {
    if (reply) m_logRelayWaiters.push_back(*reply);
    // A pull on its way answers every request that came meanwhile.
    if (m_logRelayBusy) return;
    const auto finish = [](QList<toolkit::MethodReply> waiters, bool appended) {
        for (const auto& waiter : waiters) waiter.success(appended);
    };
    if (!m_vpnManager) return finish(std::exchange(m_logRelayWaiters, {}), false);
    m_logRelayBusy = true;
    const QPointer<CoreBridge> self(this);
    Shared<std::optional<QByteArray>> answered;
    const auto refused = m_vpnManager->connection()->sendProviderMessage(logRelayRequest(m_logRelayCursor), completeOnMainThread(answered));
    if (refused) {
        m_logRelayBusy = false;
        return finish(std::exchange(m_logRelayWaiters, {}), false);
    }
    detach([](QPointer<CoreBridge> bridge, Shared<std::optional<QByteArray>> answer, auto finish) -> QCoro::Task<> {
        const std::optional<QByteArray> data = co_await answer;
        if (!bridge) co_return;
        bridge->m_logRelayBusy = false;
        const auto waiters = std::exchange(bridge->m_logRelayWaiters, {});
        const auto parsed = data ? parseLogRelayAnswer(*data) : std::nullopt;
        if (parsed) {
            bridge->m_logRelayCursor = parsed->next;
            bridge->appendToUserLog(parsed->lines);
        }
        finish(waiters, parsed && !parsed->lines.isEmpty());
    }(self, answered, finish), "pullProviderLog");
}

void CoreBridge::appendLastDisconnectError() {
    if (!m_vpnManager) return;
    const QPointer<CoreBridge> self(this);
    Shared<OptionalError> fetched;
    m_vpnManager->connection()->fetchLastDisconnectError(completeOnMainThread(fetched));
    detach([](QPointer<CoreBridge> bridge, Shared<OptionalError> error, Clock& clock) -> QCoro::Task<> {
        const OptionalError lastError = co_await error;
        if (!lastError) co_return;
        const QString time = QDateTime::fromMSecsSinceEpoch(clock.nowUtcMs()).toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        if (!bridge) co_return;
        bridge->appendToUserLog({QStringLiteral("[") + time + QStringLiteral("] [E] Tunnel stopped: ") + lastError->description});
    }(self, fetched, m_system.clock), "appendLastDisconnectError");
}

void CoreBridge::appendToUserLog(const QStringList& lines) const {
    if (lines.isEmpty()) return;
    const auto container = hostContainer();
    if (!container) return;
    // Private (the lines name servers and addresses), and bounded as the extension's own is.
    foundation::LogFile file(*container + QStringLiteral("/debug.log"));
    if (const auto problem = file.prepare()) {
        kLog.error(QStringLiteral("debug.log: ") + *problem);
        return;
    }
    file.append((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

}  // namespace qm
