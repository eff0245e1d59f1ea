/*
 * Runs the tunnel provider through start, stop, sleep, wake and app messages against an engine
 * whose failures are scripted through a JSON file. Each test writes its script, drives the
 * provider's coroutines with run(), which moves a virtual clock, and then judges by the log file,
 * the status in the shared defaults and the service number. The container, log file and script
 * path are shared by the whole process, so SetUp resets or remembers their state. A start that
 * used a handoff must not be followed by an ordinary stop, because that ends the process.
 */
#include "macos/Packetry/packet_tunnel_provider.h"

#include "common/clock.h"
#include "macos/Packetry/file_logger.h"
#include "macos/Packetry/service_platform_interface.h"
#include "platform/foundation/app_group.h"
#include "platform/foundation/user_defaults.h"
#include "platform/veltrax/veltrax.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace qm::packetry;
using Json = nlohmann::ordered_json;

// One container for the whole process, as FileLogger keeps its file for the process.
QTemporaryDir& root() {
    // Being local to the function, the folder is built on first use and so is ready when the
    // initialiser below asks for it.
    static QTemporaryDir dir;
    return dir;
}
// A constant with side effects: its initialiser runs before main, so both variables are in place
// before a test body touches the container or the script.
const bool kEnvironment = [] {
    qputenv("QM_GROUP_CONTAINERS", root().filePath(QStringLiteral("containers")).toUtf8());
    qputenv("QM_VELTRAX_SCRIPT", root().filePath(QStringLiteral("script.json")).toUtf8());
    return true;
}();

// The address reappears in the settings that the first test expects. No MTU is given, so the 9000
// seen there does not come from this text.
const QString kConfig = QStringLiteral(R"({"outbounds":[{"type":"direct","tag":"direct-out"}],
  "inbounds":[{"type":"tun","address":["172.19.0.1/30"],"auto_route":true}]})");

// Applies settings as the system does: the answer comes on another thread. The descriptor is
// one end of a socket pair, as the broker hands over.
class TestProvider : public PacketTunnelProvider {
public:
    // Datagram sockets keep packet boundaries. The far end stays open for the provider's whole
    // life.
    TestProvider() { ::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, m_tunnel); }
    ~TestProvider() override {
        ::close(m_tunnel[0]);
        ::close(m_tunnel[1]);
    }
    void applyTunnelNetworkSettings(const qm::netext::TunnelNetworkSettings& settings,
                                    std::function<void(std::optional<qm::netext::NetextError>)> completion) override {
        // Recorded before the check below, so a test can see that settings were requested even
        // when no answer follows.
        applied.push_back(settings);
        if (!answers) return;  // the system never answers
        // Counted before the thread exists, so run() cannot see zero while an answer is still to
        // come. The count drops only after the completion has returned; the detached thread uses
        // this object, which therefore has to outlive it.
        ++pending;
        std::thread([this, completion = std::move(completion)] {
            completion(std::nullopt);
            --pending;
        }).detach();
    }
    int packetFlowDescriptor() const override { return m_tunnel[0]; }

    // Set to false, the completion is dropped without being called, which leaves the provider
    // waiting for its timeout or a stop.
    bool answers = true;
    std::atomic<int> pending{0};  // answers on their way from the system's thread
    std::vector<qm::netext::TunnelNetworkSettings> applied;

private:
    int m_tunnel[2] = {-1, -1};
};

class ProviderTest : public testing::Test {
protected:
    void SetUp() override {
        // The provider is a member and already built at this point; the virtual clock applies from
        // here on.
        qm::Clock::setInstance(&m_clock);
        // An empty script clears the failures that the previous test left in the shared file.
        script(Json::object());
        // The log keeps growing over all tests of the process, so logged() reads from this offset
        // on.
        m_logStart = QFile(logPath()).size();
        // Tests of a failed start expect no status at all, so one left by an earlier test must go.
        suite()->remove(PacketTunnelProvider::kStatusKey);
        // Without a handoff the configuration comes from the suite, and a stop does not end the
        // process; only the relay and exit tests use a handoff.
        suite()->setValue(PacketTunnelProvider::kConfigKey, kConfig);
    }
    void TearDown() override {
        // The provider ends while the virtual clock is still installed; the clock is then
        // uninstalled before the fixture destroys it.
        m_provider.reset();
        qm::Clock::setInstance(nullptr);
    }

    static std::shared_ptr<qm::foundation::UserDefaults> suite() { return qm::foundation::UserDefaults::suite(FileLogger::kAppGroup); }
    static QString logPath() { return *qm::foundation::appGroupContainerPath(FileLogger::kAppGroup) + QStringLiteral("/debug.log"); }

    // Engine failures for this test; standard error stays with the test runner.
    static void script(Json steps) {
        steps["stderr"] = "keep";
        // The stream is a temporary, so the file is complete and closed when this statement ends.
        // Each call replaces the whole script.
        std::ofstream(root().filePath(QStringLiteral("script.json")).toStdString()) << steps.dump();
    }

    // Messages written to debug.log since the test began, without their time and level.
    QStringList logged() const {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        file.seek(m_logStart);
        QStringList messages;
        for (const auto& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The prefix is cut by its length of 19 characters, not by its content, so the time
            // and level in it do not matter.
            messages.append(line.mid(QStringLiteral("[00:00:00.000] [I] ").size()));
        }
        return messages;
    }
    // The anchor is needed because filtering by a plain string would also accept the text in the
    // middle of a message.
    QStringList loggedStarting(const QString& prefix) const { return logged().filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); }

    // Runs a provider task to its end, letting virtual time pass while it waits.
    template <typename T>
    T run(QCoro::Task<T> task) {
        auto shared = qm::Shared<T>::run(std::move(task));
        // Each round delivers posted events and then moves the clock by 50 ms, so the limit of
        // 10000 rounds allows 500 s of virtual time. Nine retries need 22.5 s of that. The limit
        // turns a task that never ends into a failed expectation instead of an endless loop.
        for (int i = 0; i < 10000 && !shared.isDone(); ++i) {
            // Virtual time moves only once the system's answers have been posted.
            for (int spin = 0; spin < 1000 && m_provider->pending > 0; ++spin) std::this_thread::sleep_for(1ms);
            QCoreApplication::processEvents();
            if (!shared.isDone()) m_clock.advance(50ms);
        }
        EXPECT_TRUE(shared.isDone());
        if constexpr (!std::is_void_v<T>) return shared.value();
    }

    static std::optional<QVariantMap> handoff(const QString& config) { return QVariantMap{{QStringLiteral("config"), config}}; }

    qm::VirtualClock m_clock;
    std::unique_ptr<TestProvider> m_provider = std::make_unique<TestProvider>();
    qint64 m_logStart = 0;
};

TEST_F(ProviderTest, FirstAttemptStartsWithoutRetriesAndStopCloses) {
    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    EXPECT_GE(m_provider->serviceID(), 1);
    EXPECT_EQ(suite()->string(PacketTunnelProvider::kStatusKey), "STARTED");
    EXPECT_EQ(loggedStarting("Service started successfully after "), QStringList{"Service started successfully after 1 attempt(s)"});
    EXPECT_TRUE(loggedStarting("Attempt ").isEmpty());
    ASSERT_EQ(m_provider->applied.size(), 1u);
    EXPECT_EQ(m_provider->applied[0].ipv4->addresses, QStringList{"172.19.0.1"});
    // The log drops bracketed text, the server list among it.
    EXPECT_TRUE(logged().contains("setUpTunnel: applying network settings (mtu=9000, v4=true, v6=false, dns=)"));
    EXPECT_TRUE(logged().contains("setUpTunnel: kvc fd=" + QString::number(m_provider->packetFlowDescriptor())));

    // Kept because the stop sets the number back to 0. Closing the old number by hand afterwards
    // must find nothing, which shows that the stop closed the service in the engine as well.
    const auto id = m_provider->serviceID();
    run(m_provider->stop(3));
    EXPECT_EQ(m_provider->serviceID(), 0);
    EXPECT_FALSE(m_provider->hasPlatformInterface());
    EXPECT_EQ(suite()->string(PacketTunnelProvider::kStatusKey), "STOPPED");
    EXPECT_TRUE(logged().contains("Stopping tunnel, reason: 3"));
    EXPECT_EQ(takeEngineText(ServiceClose(id)), "service not found");
}

TEST_F(ProviderTest, EngineLogArrivesCleanedWithoutVerboseLines) {
    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    // The log is read after the stop, as the closing line is written only then.
    run(m_provider->stop(0));
    EXPECT_TRUE(logged().contains("INFO router: started"));
    EXPECT_TRUE(logged().contains("INFO router: closed"));
    EXPECT_TRUE(logged().filter("outbound(s) loaded").isEmpty());
    EXPECT_TRUE(logged().filter("dns: cache ready").isEmpty());
}

struct AttemptCase {
    const char* name;
    Json script;
    int attempts;              // 0: every attempt failed
    QString error;             // of the start, when it failed
    QString firstRetryReason;  // what the first retry line names
};

// In a script, "fail" lists the calls that fail, counted from 1, or is true for every call. With
// calls 1, 2 and 3 failing, the fourth attempt succeeds, hence 4. A null error text must turn into
// "unknown error". In TenthErrorWins the first attempt fails for another reason than the rest,
// which shows that the start reports its last error and not its first.
const AttemptCase kAttemptCases[] = {
    {"OptionsFailThreeTimes", {{"GetTunnelOptions", {{"fail", {1, 2, 3}}, {"error", "busy"}}}}, 4, {}, "GetTunnelOptions: busy"},
    {"NoOptions", {{"GetTunnelOptions", {{"empty", {1}}}}}, 2, {}, "GetTunnelOptions returned no options"},
    {"NewServiceWithReason", {{"NewService", {{"fail", {1}}, {"error", "tun busy"}}}}, 2, {}, "NewService returned 0: tun busy"},
    {"ServiceStartOnce", {{"ServiceStart", {{"fail", {1}}, {"error", "bind"}}}}, 2, {}, "ServiceStart: bind"},
    {"NewServiceAlwaysWithoutReason", {{"NewService", {{"fail", true}, {"error", nullptr}}}}, 0, "NewService returned 0: unknown error",
     "NewService returned 0: unknown error"},
    {"TenthErrorWins", {{"ServiceStart", {{"fail", true}, {"error", "x"}}}, {"GetTunnelOptions", {{"fail", {1}}, {"error", "first"}}}}, 0,
     "ServiceStart: x", "GetTunnelOptions: first"},
};

// The parameter interface is added on its own because ProviderTest already derives from
// testing::Test; TestWithParam would bring in a second such base.
class AttemptTest : public ProviderTest, public testing::WithParamInterface<AttemptCase> {};

TEST_P(AttemptTest, RetriesWithGrowingWaits) {
    const auto& c = GetParam();
    script(c.script);
    const auto started = m_clock.monotonic();
    const auto result = run(m_provider->start(std::nullopt));
    // The tenth failure is not followed by a retry, so a start that fails for good has nine retry
    // lines. A success on attempt 4 has three.
    const int failures = c.attempts == 0 ? 9 : c.attempts - 1;

    const QStringList retries = loggedStarting("Attempt ");
    ASSERT_EQ(retries.size(), failures);
    if (failures > 0) {
        EXPECT_EQ(retries[0], "Attempt 1/10 failed: " + c.firstRetryReason + ", retrying...");
    }
    const QStringList waits = loggedStarting("Waiting ");
    ASSERT_EQ(waits.size(), failures);
    for (int k = 1; k <= failures; ++k) EXPECT_EQ(waits[k - 1], QStringLiteral("Waiting %1ms before attempt %2/10").arg(k * 500).arg(k + 1));
    // Wait k lasts k * 500 ms, so f failures add up to 250 * f * (f + 1): for three that is 500 +
    // 1000 + 1500 = 3000 ms. It is a lower bound, as run() moves time in steps.
    EXPECT_GE(m_clock.monotonic() - started, qm::Millis(250 * failures * (failures + 1)));

    if (c.attempts > 0) {
        EXPECT_TRUE(result);
        EXPECT_EQ(loggedStarting("Service started"), QStringList{QStringLiteral("Service started successfully after %1 attempt(s)").arg(c.attempts)});
        // Attempts whose ServiceStart failed left no service behind.
        for (std::int64_t id = 1; id < m_provider->serviceID(); ++id) EXPECT_EQ(takeEngineText(ServiceClose(id)), "service not found");
    } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, c.error);
        EXPECT_EQ(providerError(result.error()), (qm::netext::NetextError{"com.tarbeck.quillmoor", -1, c.error}));
        EXPECT_EQ(loggedStarting("All "), QStringList{"All 10 attempts failed"});
        EXPECT_EQ(m_provider->serviceID(), 0);
        EXPECT_FALSE(suite()->string(PacketTunnelProvider::kStatusKey).has_value());
    }
    // Also run after a failed start, where there is no service to close.
    run(m_provider->stop(0));
}

INSTANTIATE_TEST_SUITE_P(Engine, AttemptTest, testing::ValuesIn(kAttemptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProviderTest, FailuresBeforeTheAttempts) {
    // All cases share one provider, so they also show that a failed start can be followed by
    // another.
    const struct {
        const char* name;
        Json script;
        std::optional<QVariantMap> options;
        QString error;
    } cases[] = {
        {"Setup", {{"Setup", {{"fail", true}, {"error", "disk full"}}}}, handoff(kConfig), "reduzovidi Setup: disk full"},
        {"Redirect", {{"RedirectStderr", {{"fail", true}, {"error", "denied"}}}}, handoff(kConfig), "reduzovidi RedirectStderr: denied"},
        {"NoConfiguration", Json::object(), QVariantMap{}, "No configuration found"},
        {"EmptyHandoff", Json::object(), handoff(QString()), "System extension handoff: handoff carries an empty config"},
    };
    for (const auto& c : cases) {
        script(c.script);
        // The empty map marks the one case without any configuration. The key is not put back, so
        // a case added after it finds nothing in the suite either.
        if (c.options && c.options->isEmpty()) suite()->remove(PacketTunnelProvider::kConfigKey);
        const auto result = run(m_provider->start(c.options));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.error) << c.name;
        // No settings were requested, so each of these failures came before the tunnel was set up.
        EXPECT_TRUE(m_provider->applied.empty()) << c.name;
    }
    EXPECT_TRUE(logged().contains("Error: No configuration found"));
}

TEST_F(ProviderTest, SettingsNeverAppliedFailTheAttemptAfterThirtySeconds) {
    m_provider->answers = false;
    // Only the first attempt gets as far as the settings and waits out the 30 s; attempts 2 to 10
    // fail earlier, at their options.
    script({{"GetTunnelOptions", {{"fail", {2, 3, 4, 5, 6, 7, 8, 9, 10}}}}});
    const auto result = run(m_provider->start(std::nullopt));
    ASSERT_FALSE(result);
    EXPECT_TRUE(logged().contains("setUpTunnel: network settings were not applied within 30 s"));
    // value(0) gives an empty string for an empty list, so a missing line fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(loggedStarting("Attempt 1/10").value(0), "Attempt 1/10 failed: setUpTunnel returned -1, retrying...");
}

TEST_F(ProviderTest, StopDuringTheAttemptsCancelsTheStartThenCloses) {
    script({{"GetTunnelOptions", {{"fail", true}}}});
    // Held as a shared task instead of going through run(), so the start stays suspended while the
    // test issues the stop.
    auto start = qm::Shared<qm::Result<void>>::run(m_provider->start(std::nullopt));
    m_clock.advance(600ms);  // into the second wait
    QCoreApplication::processEvents();
    ASSERT_FALSE(start.isDone());

    run(m_provider->stop(1));
    ASSERT_TRUE(start.isDone());
    EXPECT_EQ(start.value().error().kind, qm::Error::Kind::Cancelled);
    EXPECT_FALSE(m_provider->hasPlatformInterface());
    // The first wait of 500 ms had passed and the second attempt had failed; the cancelled wait of
    // 1000 ms leads to no third.
    EXPECT_EQ(loggedStarting("Attempt ").size(), 2);
    EXPECT_EQ(suite()->string(PacketTunnelProvider::kStatusKey), "STOPPED");
}

TEST_F(ProviderTest, StopWhileTheSystemAppliesSettingsWaitsForTheAttempt) {
    // With no answer coming, the attempt hangs in the settings request. The log line checked below
    // tells an interruption by the stop from the 30 s timeout.
    m_provider->answers = false;
    auto start = qm::Shared<qm::Result<void>>::run(m_provider->start(std::nullopt));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_provider->applied.size(), 1u);
    run(m_provider->stop(1));
    ASSERT_TRUE(start.isDone());
    EXPECT_FALSE(start.value());
    EXPECT_TRUE(logged().contains("setUpTunnel: interrupted by a stop"));
    EXPECT_EQ(m_provider->serviceID(), 0);
}

TEST_F(ProviderTest, RepeatedStartClosesTheServiceItReplaces) {
    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    // Needed to ask the engine about the replaced service, since the second start overwrites the
    // number.
    const auto first = m_provider->serviceID();
    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    EXPECT_NE(m_provider->serviceID(), first);
    EXPECT_EQ(takeEngineText(ServiceClose(first)), "service not found");
    run(m_provider->stop(0));
}

TEST_F(ProviderTest, CloseErrorIsLoggedAndTheStopGoesOn) {
    // The close fails on every call, yet the provider must still drop its service number and its
    // platform object.
    script({{"ServiceClose", {{"fail", true}, {"error", "stuck"}}}});
    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    run(m_provider->stop(2));
    EXPECT_TRUE(logged().contains("Error closing service: ServiceClose: stuck"));
    EXPECT_EQ(m_provider->serviceID(), 0);
    EXPECT_FALSE(m_provider->hasPlatformInterface());
}

TEST_F(ProviderTest, SleepAndWakeReachOnlyARunningService) {
    bool slept = false;
    m_provider->sleep([&] { slept = true; });
    m_provider->wake();
    // The completion must be called even without a service, and before sleep() returns, as no
    // events are processed in between.
    EXPECT_TRUE(slept);

    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    m_provider->sleep([] {});
    m_provider->wake();
    run(m_provider->stop(0));
    EXPECT_TRUE(logged().contains("INFO service: paused"));
    EXPECT_TRUE(logged().contains("INFO service: woke up"));
}

TEST_F(ProviderTest, RelayAnswersLogRequestsAndEchoesTheRest) {
    // This test does not stop the provider: after a handoff the stop would end the test process.
    ASSERT_TRUE(run(m_provider->start(handoff(kConfig))));
    std::optional<QByteArray> answer;
    m_provider->handleAppMessage("log:0", [&](std::optional<QByteArray> reply) { answer = reply; });
    ASSERT_TRUE(answer);
    const auto relayed = Json::parse(answer->toStdString());
    EXPECT_GT(relayed["next"].get<int>(), 0);
    EXPECT_TRUE(relayed["lines"].dump().find("Service started successfully") != std::string::npos);

    // The blank after the colon makes this no valid cursor, so the message comes back unchanged.
    m_provider->handleAppMessage("log: 5", [&](std::optional<QByteArray> reply) { answer = reply; });
    EXPECT_EQ(answer, QByteArray("log: 5"));
    // A message may come without a reply handler; this call only has to return.
    m_provider->handleAppMessage("log:0", nullptr);
}

TEST_F(ProviderTest, DefaultInterfaceReportsReachTheEngine) {
    ASSERT_TRUE(run(m_provider->start(std::nullopt)));
    using qm::pathmon::Path;
    using qm::pathmon::PathStatus;
    const auto id = m_provider->serviceID();
    // The first interface in the list is the one reported. The next two reports offer no usable
    // one, the first because of its status despite a listed interface, the second because its list
    // is empty.
    ServicePlatformInterface::pushDefaultInterface(id, Path{PathStatus::Satisfied, {{"wlan0", 6}, {"eth0", 2}}, true, false});
    ServicePlatformInterface::pushDefaultInterface(id, Path{PathStatus::Unsatisfied, {{"eth0", 2}}, false, false});
    ServicePlatformInterface::pushDefaultInterface(id, Path{PathStatus::Satisfied, {}, false, false});
    run(m_provider->stop(0));
    // The machine's own path monitor reports too; ours are told apart by their interfaces.
    EXPECT_EQ(logged().filter("wlan0"), QStringList{"INFO network: updated default interface wlan0, index 6, expensive"});
    EXPECT_TRUE(logged().contains("INFO network: no default interface"));
}

TEST_F(ProviderTest, StopAfterAHandoffEndsTheProcessWithStatusZero) {
    // In this style the child runs the test binary afresh instead of continuing a copy of a
    // process that may have other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The codes tell the outcomes apart: 6 if the start failed, 7 if the completion was reached, 8
    // if the process was still alive after 100 rounds of events. Only an exit by the provider
    // itself gives 0.
    EXPECT_EXIT(
        {
            if (!run(m_provider->start(handoff(kConfig)))) std::_Exit(6);
            m_provider->stopTunnel(0, [] { std::_Exit(7); });
            for (int i = 0; i < 100; ++i) QCoreApplication::processEvents();
            std::_Exit(8);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ProviderTest, EngineCallbacksNeedTheCurrentPlatformObject) {
    const auto platform = ServicePlatformInterface::create(*m_provider, qm::LifeToken().weak());
    PlatformInterface* callbacks = platform->platformInterface();
    EXPECT_EQ(callbacks->underNetworkExtension, 1);
    EXPECT_EQ(callbacks->usePlatformAutoDetectInterfaceControl, 1);
    EXPECT_EQ(callbacks->getInterfaces, nullptr);
    EXPECT_EQ(callbacks->findConnectionOwner(6, "a", 1, "b", 2), -1);
    EXPECT_EQ(callbacks->uidByPackageName("x"), -1);
    EXPECT_EQ(callbacks->packageNameByUid(0), nullptr);
    EXPECT_EQ(callbacks->stopInterfaceMonitor(1), 0);
    // A null message must be ignored.
    callbacks->writeLog(nullptr);

    // Twice in a row from engine threads: the second monitor replaces the first.
    std::thread([&] { EXPECT_EQ(callbacks->startInterfaceMonitor(1), 0); }).join();
    std::thread([&] { EXPECT_EQ(callbacks->startInterfaceMonitor(1), 0); }).join();
    EXPECT_EQ(callbacks->stopInterfaceMonitor(1), 0);

    // Copied out first, because the callback table is reached through the object that is about to
    // go. The functions get only a number and have to find the current object themselves, so
    // without one they answer -1 instead of the 0 seen above.
    const auto startMonitor = callbacks->startInterfaceMonitor;
    const auto stopMonitor = callbacks->stopInterfaceMonitor;
    std::weak_ptr<ServicePlatformInterface> weak = platform;
    const_cast<std::shared_ptr<ServicePlatformInterface>&>(platform).reset();
    // Confirms that nothing else, such as a monitor, still keeps the object alive.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(startMonitor(1), -1);
    EXPECT_EQ(stopMonitor(1), -1);
}

}  // namespace
