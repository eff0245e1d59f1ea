/*
 * Runs the engine's service for the system's tunnel calls. startTunnel and stopTunnel launch
 * coroutines that queue through takeTurn, so one start or stop at a time touches the service, the
 * platform object and the handoff. A start goes from runStart, which prepares the engine, to
 * startService, which repeats attempt until a service runs. A stop completes m_interrupt before it
 * queues, which ends the running start's waits early.
 */
#include "macos/Packetry/packet_tunnel_provider.h"

#include "macos/Packetry/file_logger.h"
#include "macos/Packetry/log_message.h"
#include "macos/Packetry/relay_request.h"
#include "macos/Packetry/service_platform_interface.h"
#include "platform/foundation/app_group.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/veltrax/veltrax.h"

#include <QDir>

#include <unistd.h>

namespace qm::packetry {

const QString PacketTunnelProvider::kErrorDomain = QStringLiteral("com.tarbeck.quillmoor");
const QString PacketTunnelProvider::kConfigKey = QStringLiteral("com.tarbeck.quillmoor.config");
const QString PacketTunnelProvider::kStatusKey = QStringLiteral("com.tarbeck.quillmoor.status");

namespace {

using foundation::SystemLog;
using foundation::UserDefaults;

void storeStatus(const QString& status) {
    if (const auto suite = UserDefaults::suite(FileLogger::kAppGroup)) suite->setValue(PacketTunnelProvider::kStatusKey, status);
}

}  // namespace

// The code is -1 for every failure, so only the message tells them apart.
netext::NetextError providerError(const Error& error) { return {PacketTunnelProvider::kErrorDomain, -1, error.message}; }

PacketTunnelProvider::PacketTunnelProvider() {
    // Both begin completed: the first start or stop has nobody to wait for, and no start is there
    // to be interrupted.
    m_lastTurn.complete();
    m_interrupt.complete();
}

PacketTunnelProvider::~PacketTunnelProvider() {
    // The engine calls back through the platform object's structure until its service is closed.
    (void)m_service.close();
    m_platformInterface.reset();
}

void PacketTunnelProvider::writeLog(const QString& text) {
    if (!isVerboseEngineLine(text)) FileLogger::log(u"I", text);
}

void PacketTunnelProvider::startTunnel(std::optional<QVariantMap> options,
                                       std::function<void(std::optional<netext::NetextError>)> completionHandler) {
    // The lambda captures nothing and takes its values as parameters, because parameters are kept
    // in the coroutine's frame while captures would die with the temporary lambda at the first
    // suspension.
    detach([](PacketTunnelProvider* self, std::optional<QVariantMap> options,
              std::function<void(std::optional<netext::NetextError>)> done) -> QCoro::Task<> {
        const auto result = co_await self->start(std::move(options));
        done(result ? std::nullopt : std::optional(providerError(result.error())));
    }(this, std::move(options), std::move(completionHandler)), "startTunnel");
}

void PacketTunnelProvider::stopTunnel(int reason, std::function<void()> completionHandler) {
    detach([](PacketTunnelProvider* self, int reason, std::function<void()> done) -> QCoro::Task<> {
        co_await self->stop(reason);
        done();
    }(this, reason, std::move(completionHandler)), "stopTunnel");
}

void PacketTunnelProvider::handleAppMessage(const QByteArray& message, std::function<void(std::optional<QByteArray>)> completionHandler) {
    // Without a handler there is nobody to answer, so the message is dropped.
    if (!completionHandler) return;
    if (const auto cursor = relayCursorOf(message)) {
        completionHandler(relayAnswer(FileLogger::relaySince(*cursor)));
        return;
    }
    // A message that is not a relay request is sent back unchanged.
    completionHandler(message);
}

void PacketTunnelProvider::sleep(std::function<void()> completionHandler) {
    // With no service the engine is not called, but the system still gets its completion.
    if (m_service) m_service.pause();
    completionHandler();
}

void PacketTunnelProvider::wake() {
    if (m_service) m_service.wake();
}

void PacketTunnelProvider::applyTunnelNetworkSettings(const netext::TunnelNetworkSettings& settings,
                                                      std::function<void(std::optional<netext::NetextError>)> completion) {
    setTunnelNetworkSettings(settings, std::move(completion));
}

int PacketTunnelProvider::packetFlowDescriptor() const { return packetFlow().socketFileDescriptor(); }

QCoro::Task<Shared<void>> PacketTunnelProvider::takeTurn() {
    Shared<void> mine;
    // The swap comes before the wait, so turns follow the order of the calls: a second caller
    // waits for the first, a third for the second. Each caller must complete the turn it gets, or
    // all later starts and stops wait forever.
    const Shared<void> previous = std::exchange(m_lastTurn, mine);
    co_await previous;
    co_return mine;
}

QCoro::Task<Result<void>> PacketTunnelProvider::start(std::optional<QVariantMap> options) {
    const Shared<void> turn = co_await takeTurn();
    // Made fresh only once the turn has come, since until then the member may belong to a start
    // that is still running.
    m_interrupt = Shared<void>();
    auto result = co_await runStart(std::move(options));
    // Completed before the turn is passed on: the next start puts its own interrupt in this
    // member, and that one must not be completed here.
    m_interrupt.complete();
    turn.complete();
    co_return result;
}

QCoro::Task<> PacketTunnelProvider::stop(int reason) {
    writeLog(QStringLiteral("Stopping tunnel, reason: %1").arg(reason));
    // A start still trying gives up at its next wait rather than racing the stop.
    m_interrupt.complete();
    const Shared<void> turn = co_await takeTurn();
    // A failed close is only logged, since the id is forgotten either way and the stop has to
    // finish.
    if (const auto closed = closeService(); !closed) writeLog(QStringLiteral("Error closing service: ") + closed.error().message);
    // Only now: the engine held the structure's address until the close.
    m_platformInterface.reset();
    storeStatus(QStringLiteral("STOPPED"));
    if (m_handoff) {
        // _exit runs no destructors or exit handlers, and neither the turn nor the caller's
        // completion is reached after it. The service must therefore be closed and the status
        // stored above.
        FileLogger::log(u"I", u"System extension mode: exiting the extension process with the session");
        ::_exit(0);
    }
    turn.complete();
}

Result<void> PacketTunnelProvider::closeService() { return m_service.close(); }

QCoro::Task<Result<void>> PacketTunnelProvider::runStart(std::optional<QVariantMap> options) {
    SystemLog::write(QStringLiteral("[PacketTunnelProvider] startTunnel called"));
    ClearServiceError();
    // The engine runs one service; the one a repeated start replaces is closed first.
    if (m_service) {
        if (const auto closed = closeService(); !closed) writeLog(QStringLiteral("Error closing service: ") + closed.error().message);
    }

    // There are three outcomes: an error ends the start, an empty value means an ordinary start
    // from the stored configuration, and a value selects system extension mode.
    auto handoff = SystemExtensionHandoff::resolve(options, protocolConfiguration());
    if (!handoff) {
        SystemLog::write(QStringLiteral("[PacketTunnelProvider] rejected system extension handoff: ") + handoff.error().message);
        co_return handoff.error();
    }
    m_handoff = *handoff;
    // Enabled before the first FileLogger line of this start, so that the host's relay can include
    // it.
    if (m_handoff) FileLogger::enableRelay();
    FileLogger::log(u"I", u"Starting tunnel");

    const auto container = foundation::appGroupContainerPath(FileLogger::kAppGroup);
    if (!container) {
        writeLog(QStringLiteral("Error: Failed to get App Group container"));
        co_return Error::other(QStringLiteral("Failed to get App Group container"));
    }
    const QString working = *container + QStringLiteral("/working");
    const QString temporary = QDir::tempPath();
    if (m_handoff) {
        FileLogger::log(u"I", QStringLiteral("System extension mode: working dir ") + working);
        // The rule sets are put in the working directory before the engine is given that path in
        // Setup.
        const int seeded = SystemExtensionHandoff::seedBundledRuleSets(working);
        FileLogger::log(u"I", QStringLiteral("System extension mode: %1 bundled rule-set(s) in place").arg(seeded));
    }

    const QByteArray base = QFile::encodeName(*container);
    // The encoded paths are temporaries that live until the end of this full expression, so their
    // pointers are valid during the call but not after it.
    if (auto setup = checkReduzovidiError(Setup(base.constData(), QFile::encodeName(working).constData(),
                                                QFile::encodeName(temporary).constData(), 0, 0),
                                          u"reduzovidi Setup");
        !setup) {
        co_return setup.error();
    }
    const QByteArray stderrPath = QFile::encodeName(*container + QStringLiteral("/stderr.log"));
    if (auto redirected = checkReduzovidiError(RedirectStderr(stderrPath.constData()), u"reduzovidi RedirectStderr"); !redirected) {
        co_return redirected.error();
    }
    if (!m_handoff) SetMemoryLimit(1);
    // A repeated start reuses the platform object; stop drops it, and the next start then creates
    // a new one.
    if (!m_platformInterface) m_platformInterface = ServicePlatformInterface::create(*this, m_life.weak());
    co_return co_await startService();
}

// Picks the configuration from the handoff if there is one, otherwise from the app group's
// defaults. A missing suite, a missing value and an empty text all end in the same error, before
// any attempt is made.
QCoro::Task<Result<void>> PacketTunnelProvider::startService() {
    QString config;
    if (m_handoff) {
        config = m_handoff->config;
    } else if (const auto suite = UserDefaults::suite(FileLogger::kAppGroup)) {
        config = suite->string(kConfigKey).value_or(QString());
    }
    if (config.isEmpty()) {
        writeLog(QStringLiteral("Error: No configuration found"));
        co_return Error::other(QStringLiteral("No configuration found"));
    }
    // Held in this coroutine's frame because attempt takes it by reference and suspends while
    // using it.
    const QByteArray configText = config.toUtf8();

    Error lastError;
    for (int k = 1; k <= kAttempts; ++k) {
        auto service = co_await attempt(configText);
        if (service) {
            m_service = std::move(*service);
            writeLog(QStringLiteral("Service started successfully after %1 attempt(s)").arg(k));
            if (m_service.needsWifiState()) writeLog(QStringLiteral("WiFi state requested but not available"));
            storeStatus(QStringLiteral("STARTED"));
            co_return {};
        }
        lastError = std::move(service).error();
        // No wait follows the last attempt; its error is the one returned.
        if (k == kAttempts) break;
        writeLog(QStringLiteral("Attempt %1/%2 failed: %3, retrying...").arg(k).arg(kAttempts).arg(lastError.message));
        // The wait grows with each failure: 500 ms after the first, 1000 ms after the second, 4500
        // ms after the ninth, 22.5 seconds in all if every attempt fails.
        const auto wait = kAttemptBackoff * k;
        writeLog(QStringLiteral("Waiting %1ms before attempt %2/%3").arg(wait.count()).arg(k + 1).arg(kAttempts));
        // True means the interrupt came before the time ran out. The start then ends as cancelled
        // instead of with the last attempt's error, and the waiting stop gets its turn.
        if (co_await waitAtMost(m_interrupt, wait)) {
            writeLog(QStringLiteral("Start cancelled by a stop"));
            co_return Error::cancelled(QStringLiteral("Start cancelled by a stop"));
        }
    }
    writeLog(QStringLiteral("All %1 attempts failed").arg(kAttempts));
    co_return lastError;
}

// Makes one try: gets the tunnel options from the engine, has the platform object set up the
// tunnel, then creates and starts a service on the descriptor. A failure at any step returns an
// error and leaves m_service untouched.
QCoro::Task<Result<EngineService>> PacketTunnelProvider::attempt(const QByteArray& config) {
    char* options = nullptr;
    if (auto checked = checkReduzovidiError(GetTunnelOptions(config.constData(), 1, &options), u"GetTunnelOptions"); !checked) {
        co_return std::move(checked).error();
    }
    // The options arrive through the out parameter, separately from the error text, and are
    // released here once copied.
    const auto optionsText = takeEngineText(options);
    if (!optionsText) co_return Error::other(QStringLiteral("GetTunnelOptions returned no options"));

    // This copy keeps the platform object alive across the suspension below, whatever happens to
    // the member.
    const auto platform = m_platformInterface;
    // Gets the interrupt too, so a stop can also cut short the wait for the network settings. A
    // descriptor of 0 counts as valid; only negative ones fail.
    const int fd = co_await platform->setUpTunnel(optionsText->toUtf8(), m_interrupt);
    if (fd < 0) co_return Error::other(QStringLiteral("setUpTunnel returned %1").arg(fd));

    const std::int64_t id = NewService(config.constData(), fd, platform->platformInterface());
    // Checked before wrapping because EngineService takes only 0 for no service and would try to
    // close a negative id. The call answers a number, so the reason has to be fetched separately.
    if (id < 1) {
        const QString reason = takeEngineText(ReduzovidiGetLastError()).value_or(QStringLiteral("unknown error"));
        co_return Error::other(QStringLiteral("NewService returned %1: %2").arg(id).arg(reason));
    }
    EngineService service(id);
    // A service whose start failed is closed as it goes out of scope.
    if (auto started = service.start(); !started) co_return std::move(started).error();
    // The move leaves 0 in the local, so its destructor does not close the service just started.
    co_return std::move(service);
}

}  // namespace qm::packetry
