/*
 * Exercises the engine's C interface from outside: tunnel options derived from a configuration,
 * folder setup, and services that are created, started and closed on one end of a socket pair. A
 * JSON script, found through the QM_VELTRAX_SCRIPT environment variable, tells the engine which
 * calls fail or answer empty, and ClearServiceError makes it read that script afresh. The fixture
 * installs an empty script before each test, so a test starts from unscripted behaviour. Callbacks
 * of a running service arrive on another thread and land in one global recorder, whose waitFor
 * lets a test block until the expected ones have come.
 */
#include "platform/veltrax/veltrax.h"

#include "tests/fakes/service/demo_engine_config.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Takes an engine-owned text and releases it, as every caller must.
std::optional<std::string> take(char* text) {
    // Null stands for "no text": success when the call returns an error, no tunnel when it is the
    // options output.
    if (!text) return std::nullopt;
    std::string copy(text);
    FreeString(text);
    return copy;
}

// What the engine's callbacks saw; the callbacks have no context, so it is one global.
struct Recorder {
    // Guards the logs, the thread ids and both counters. The two atomics stay outside it because
    // note() touches them before it takes the lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> logs;
    std::vector<std::thread::id> threads;
    int monitorStarts = 0;
    int monitorStops = 0;
    // Set by a test once ServiceClose has returned; a callback that comes in later is counted as
    // late.
    std::atomic<bool> closed{false};
    std::atomic<int> callsAfterClose{0};

    // The recorder outlives the single test, so without this the logs and counts of one test would
    // satisfy the waits of the next.
    void reset() {
        std::lock_guard lock(mutex);
        logs.clear();
        threads.clear();
        monitorStarts = monitorStops = 0;
        closed = false;
        callsAfterClose = 0;
    }
    // Looks at `closed` before locking, so a late callback is counted even while the test holds
    // the mutex for its final checks. `change` runs with the mutex held and must not lock it
    // again.
    void note(const std::function<void()>& change) {
        if (closed) ++callsAfterClose;
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        change();
        changed.notify_all();
    }
    // Evaluates `done` with the mutex held, so the predicate may read the recorder's fields
    // directly but must not lock. False means that the condition still did not hold after 3
    // seconds.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(3), done);
    }
    // Takes no lock itself, so that it can be called inside a waitFor predicate, where the mutex
    // is already held. Each recorded chunk is searched on its own: a part split over two writeLog
    // calls is not found.
    bool logged(const std::string& part) {
        for (const auto& text : logs) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

Recorder recorder;

// Starts from a zeroed struct, so members not set here are null or 0. The lambdas capture nothing,
// which is what lets them convert to plain function pointers; adding a capture would stop the
// conversion.
PlatformInterface recordingPlatform() {
    PlatformInterface platform{};
    platform.underNetworkExtension = 1;
    // The text is copied into the log, so nothing depends on the engine's pointer after the
    // callback returns.
    platform.writeLog = [](const char* text) { recorder.note([&] { recorder.logs.emplace_back(text); }); };
    // Only counts the request. No real monitor runs, so tests report interfaces themselves through
    // ReduzovidiUpdateDefaultInterface.
    platform.startInterfaceMonitor = [](int64_t) -> int32_t {
        recorder.note([] { ++recorder.monitorStarts; });
        return 0;
    };
    platform.stopInterfaceMonitor = [](int64_t) -> int32_t {
        recorder.note([] { ++recorder.monitorStops; });
        return 0;
    };
    return platform;
}

// One outbound and one tun inbound; the running service test expects the router to report exactly
// "1 outbound(s) loaded" for it.
const char* const kConfig = R"({"outbounds":[{"type":"direct","tag":"direct-out"}],
  "inbounds":[{"type":"tun","tag":"tun-in","address":["172.19.0.1/30"],"auto_route":true}]})";

// A new object is made for each test, which gives every test its own folder, script file and
// socket pair.
class VeltraxTest : public testing::Test {
protected:
    // The script path has to be set before script() runs, since script() writes to it and exports
    // it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_scriptPath = m_dir.filePath(QStringLiteral("script.json")).toStdString();
        // An empty object scripts no failures, and writing it also replaces whatever script the
        // previous test left in the engine.
        script(Json::object());
        recorder.reset();
        // The pair gives a real open descriptor without needing a tun device; tests hand end 0 to
        // NewService.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, m_tunnel), 0);
    }
    void TearDown() override {
        ::close(m_tunnel[0]);
        ::close(m_tunnel[1]);
        ::unsetenv("QM_VELTRAX_SCRIPT");
        // Comes after the variable is unset, so the engine drops this test's script before m_dir
        // deletes the folder that holds it.
        ClearServiceError();
    }
    // Writes the script and makes the engine read it, as a start does.
    void script(const Json& steps) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the engine is told to read it.
        std::ofstream(m_scriptPath) << steps.dump();
        ::setenv("QM_VELTRAX_SCRIPT", m_scriptPath.c_str(), 1);
        // Besides forcing a new read, this restarts the call counts, so call numbers in the new
        // script count from here.
        ClearServiceError();
    }
    // Folds three outcomes into one value: "error: ..." for a failure, the options JSON for
    // success, and nullopt when the call succeeds but there are no options.
    std::optional<std::string> options(const char* config = kConfig) {
        // Starts as a non-null dummy so that the null check below proves the engine wrote to it.
        // The engine must also set it on success, or take() would read from address 1.
        char* out = reinterpret_cast<char*>(1);
        const auto error = take(GetTunnelOptions(config, 1, &out));
        if (error) {
            EXPECT_EQ(out, nullptr);
            return "error: " + *error;
        }
        return take(out);
    }

    QTemporaryDir m_dir;
    std::string m_scriptPath;
    int m_tunnel[2] = {-1, -1};
};

// A tun inbound whose "address" holds `depth` nested lists; `closed` ends them, else the text just
// stops. Naming such an entry in the error once wrote it back recursively and overflowed the stack.
std::string nested(int depth, bool closed) {
    // For depth 2 and `closed` the text ends in "address":[[]]}]}, which is valid JSON, so a
    // refusal of a closed text comes from its depth and not from its syntax.
    return R"({"outbounds":[],"inbounds":[{"type":"tun","address":)" + std::string(depth, '[') +
           (closed ? std::string(depth, ']') + "}]}" : std::string());
}

// The name becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct OptionsCase {
    const char* name;
    std::string config;
    // 0 leaves the route lists out of the answer, yet they are still checked: RoutesNotAList
    // passes 0 and expects an error.
    int32_t includeRoutes;
    // Compared as exact text, so key order and spacing count too.
    std::optional<std::string> expected;  // options JSON, "error: ..." or none
};

const OptionsCase kOptionsCases[] = {
    {"NoTunInbound", R"({"outbounds":[],"inbounds":[{"type":"mixed"}]})", 1, std::nullopt},
    {"NoInbounds", R"({"outbounds":[]})", 1, std::nullopt},
    {"Defaults", R"({"outbounds":[],"inbounds":[{"type":"tun"}]})", 1, R"({"mtu":9000,"autoRoute":false})"},
    {"BothFamiliesWithRoutes",
     R"({"outbounds":[],"inbounds":[{"type":"tun","mtu":1400,"auto_route":true,
        "address":["172.19.0.1/30","fdfe:dcba:9876::1/126"],"route_address":["10.0.0.0/8","2000::/3"]}]})",
     1,
     R"({"mtu":1400,"autoRoute":true,"dnsServerAddress":"172.19.0.2","inet4Address":["172.19.0.1/30"],)"
     R"("inet4RouteAddress":["10.0.0.0/8"],"inet6Address":["fdfe:dcba:9876::1/126"],"inet6RouteAddress":["2000::/3"]})"},
    {"RoutesLeftOut", R"({"outbounds":[],"inbounds":[{"type":"tun","address":["10.9.0.1/24"],"route_address":["10.0.0.0/8"]}]})",
     0, R"({"mtu":9000,"autoRoute":false,"dnsServerAddress":"10.9.0.2","inet4Address":["10.9.0.1/24"]})"},
    {"HttpProxy",
     R"({"outbounds":[],"inbounds":[{"type":"tun","http_proxy":{"enabled":true,"server":"127.0.0.1","server_port":2080}}]})", 1,
     R"({"mtu":9000,"autoRoute":false,"httpProxyEnabled":true,"httpProxyServer":"127.0.0.1","httpProxyServerPort":2080})"},
    {"NotJson", "{outbounds", 1, "error: decode config: invalid JSON"},
    {"NotAnObject", "[]", 1, "error: decode config: not an object"},
    {"NoOutbounds", R"({"inbounds":[]})", 1, "error: decode config: missing outbounds"},
    {"PrefixTooLong", R"({"outbounds":[],"inbounds":[{"type":"tun","address":["10.0.0.1/33"]}]})", 1,
     R"(error: tun inbound: invalid prefix in address: "10.0.0.1/33")"},
    {"RouteNotAPrefix", R"({"outbounds":[],"inbounds":[{"type":"tun","route_address":["example.com"]}]})", 1,
     R"(error: tun inbound: invalid prefix in route_address: "example.com")"},
    {"DeeplyNested", nested(300, true), 1, "error: decode config: invalid JSON"},
    {"DeeplyNestedAddressOnceOverflowedTheStack", nested(200000, true), 1, "error: decode config: invalid JSON"},
    {"DeeplyNestedAndCutOff", nested(200000, false), 1, "error: decode config: invalid JSON"},
    {"OutboundsNotAList", R"({"outbounds":{}})", 1, R"(error: decode config: "outbounds" should be a list, not an object)"},
    {"OutboundNotAnObject", R"({"outbounds":["direct"]})", 1, "error: decode config: outbound is not an object"},
    {"InboundsNotAList", R"({"outbounds":[],"inbounds":"tun"})", 1, R"(error: decode config: "inbounds" should be a list, not a text)"},
    {"InboundNotAnObject", R"({"outbounds":[],"inbounds":[null]})", 1, "error: decode config: inbound is not an object"},
    {"TypeNotAText", R"({"outbounds":[],"inbounds":[{"type":1}]})", 1,
     R"(error: decode config: inbound: "type" should be a text, not an integer)"},
    {"AutoRouteNotABoolean", R"({"outbounds":[],"inbounds":[{"type":"tun","auto_route":"yes"}]})", 1,
     R"(error: tun inbound: "auto_route" should be a boolean, not a text)"},
    {"MtuNotAnInteger", R"({"outbounds":[],"inbounds":[{"type":"tun","mtu":1400.5}]})", 1,
     R"(error: tun inbound: "mtu" should be an integer, not a real)"},
    {"MtuTooSmall", R"({"outbounds":[],"inbounds":[{"type":"tun","mtu":575}]})", 1, "error: tun inbound: mtu out of range"},
    // 2^32 + 1000 once passed as an MTU of 1000 and went out as the huge number.
    {"MtuBeyondIntWasReadAsItsLowBits", R"({"outbounds":[],"inbounds":[{"type":"tun","mtu":4294968296}]})", 1,
     "error: tun inbound: mtu out of range"},
    {"AddressNotAList", R"({"outbounds":[],"inbounds":[{"type":"tun","address":"10.0.0.1/24"}]})", 1,
     R"(error: tun inbound: "address" should be a list, not a text)"},
    {"AddressEntryNotAText", R"({"outbounds":[],"inbounds":[{"type":"tun","address":[10]}]})", 1,
     "error: tun inbound: invalid prefix in address: 10"},
    {"RoutesNotAList", R"({"outbounds":[],"inbounds":[{"type":"tun","route_address":{}}]})", 0,
     R"(error: tun inbound: "route_address" should be a list, not an object)"},
    {"HttpProxyNotAnObject", R"({"outbounds":[],"inbounds":[{"type":"tun","http_proxy":true}]})", 1,
     R"(error: tun inbound: "http_proxy" should be an object, not a boolean)"},
    {"HttpProxyEnabledNotABoolean", R"({"outbounds":[],"inbounds":[{"type":"tun","http_proxy":{"enabled":"yes"}}]})", 1,
     R"(error: tun inbound: http_proxy: "enabled" should be a boolean, not a text)"},
    {"HttpProxyServerNotAText", R"({"outbounds":[],"inbounds":[{"type":"tun","http_proxy":{"enabled":true,"server":1}}]})", 1,
     R"(error: tun inbound: http_proxy: "server" should be a text, not an integer)"},
    {"HttpProxyPortNotAnInteger", R"({"outbounds":[],"inbounds":[{"type":"tun","http_proxy":{"enabled":true,"server_port":"80"}}]})",
     1, R"(error: tun inbound: http_proxy: "server_port" should be an integer, not a text)"},
    {"HttpProxyPortOutOfRange", R"({"outbounds":[],"inbounds":[{"type":"tun","http_proxy":{"enabled":true,"server_port":65536}}]})",
     1, "error: tun inbound: http_proxy: server_port out of range"},
};

class TunnelOptionsTest : public VeltraxTest, public testing::WithParamInterface<OptionsCase> {};

TEST_P(TunnelOptionsTest, DerivesFromTheTunInbound) {
    const auto& c = GetParam();
    char* out = nullptr;
    auto error = take(GetTunnelOptions(c.config.c_str(), c.includeRoutes, &out));
    // `out` is only taken when no error came back; a null there turns into nullopt, which is how
    // the table writes "no options".
    const auto result = error ? std::optional("error: " + *error) : take(out);
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Configs, TunnelOptionsTest, testing::ValuesIn(kOptionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Call numbers start at 1. Here call 1 answers normally, call 2 fails with the scripted text, call
// 3 answers no options and call 4 is normal again. After the clear the count restarts, so the
// second call fails once more.
TEST_F(VeltraxTest, ScriptFailsChosenCallsAndCountsAgainAfterClear) {
    script({{"GetTunnelOptions", {{"fail", {2}}, {"error", "no route to engine"}, {"empty", {3}}}}});
    EXPECT_TRUE(options()->starts_with("{"));
    EXPECT_EQ(options(), "error: no route to engine");
    EXPECT_EQ(options(), std::nullopt);
    EXPECT_TRUE(options()->starts_with("{"));

    ClearServiceError();
    EXPECT_TRUE(options()->starts_with("{"));
    EXPECT_EQ(options(), "error: no route to engine");
}

TEST_F(VeltraxTest, ScriptFailsSetupAndRedirect) {
    const std::string base = m_dir.path().toStdString();
    const std::string working = base + "/working";
    // "fail": true hits every call, which is why Setup is tried twice, while a list hits only the
    // numbered calls. RedirectStderr has no "error" entry and so answers with the default text
    // naming the call.
    script({{"Setup", {{"fail", true}, {"error", "disk full"}}}, {"RedirectStderr", {{"fail", {1}}}}});
    // The leading :: is needed: testing::Test has a member called Setup, there to catch a misspelt
    // SetUp, which would hide the engine's function.
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 0, 0)), "disk full");
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 0, 0)), "disk full");
    EXPECT_EQ(take(RedirectStderr((base + "/stderr.log").c_str())), "scripted failure of RedirectStderr");

    // With nothing scripted, Setup's own behaviour shows: it creates the working folder and
    // refuses a relative path or a non-zero flag.
    script(Json::object());
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 0, 0)), std::nullopt);
    EXPECT_TRUE(QDir(QString::fromStdString(working)).exists());
    EXPECT_EQ(take(::Setup("relative", working.c_str(), "/tmp", 0, 0)), "setup: paths must be absolute");
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 1, 0)), "setup: unsupported flags");
}

struct BrokenScriptCase {
    const char* name;
    std::optional<std::string> text;  // none: no file at all
    // Only a prefix, since a message may go on with details such as the path of the script.
    std::string error;                // how the answer begins
};

// The misspelt step in UnknownStep is the point of that case; spelt correctly it would be a valid
// script. EmptyCallZero is refused because calls are counted from 1.
const BrokenScriptCase kBrokenScripts[] = {
    {"MissingFile", std::nullopt, "engine script: cannot read /"},
    {"NotJson", R"({"GetTunnelOptions":)", "engine script: invalid JSON"},
    {"DeeplyNested", std::string(200000, '['), "engine script: JSON nested deeper than 256 levels"},
    {"NotAnObject", "[]", "engine script: not an object"},
    {"UnknownStep", R"({"GetTunelOptions":{"fail":true}})", R"(engine script: unknown entry "GetTunelOptions")"},
    {"StepNotAnObject", R"({"GetTunnelOptions":[1]})", "engine script: GetTunnelOptions: should be an object"},
    {"FailNotACallList", R"({"NewService":{"fail":"1"}})",
     R"(engine script: NewService: "fail" should be true, false or a list of call numbers)"},
    {"FailCallNotAWholeNumber", R"({"NewService":{"fail":[1.5]}})", R"(engine script: NewService: "fail" holds 1.5, not a call number)"},
    {"EmptyCallZero", R"({"GetTunnelOptions":{"empty":[0]}})", R"(engine script: GetTunnelOptions: "empty" holds 0, not a call number)"},
    {"ErrorNotAText", R"({"Setup":{"error":5}})", R"(engine script: Setup: "error" should be a text, not an integer)"},
    {"DelayNotAnInteger", R"({"Setup":{"delayMs":"10"}})", R"(engine script: Setup: "delayMs" should be an integer, not a text)"},
    {"DelayNegative", R"({"Setup":{"delayMs":-1}})", R"(engine script: Setup: "delayMs" is negative)"},
    {"StderrNotKeep", R"({"stderr":"drop"})", R"(engine script: "stderr" can only be "keep")"},
    {"LogLinesNotAnInteger", R"({"logLines":"many"})", R"(engine script: "logLines" should be an integer, not a text)"},
    {"LogRateNegative", R"({"logLinesPerSecond":-1})", R"(engine script: "logLinesPerSecond" out of range)"},
};

class BrokenScriptTest : public VeltraxTest, public testing::WithParamInterface<BrokenScriptCase> {};

// The full reason is taken from one call and then compared exactly with what Setup and NewService
// report, so one broken script must give the same text everywhere.
TEST_P(BrokenScriptTest, FailsEveryScriptedStepWithTheReasonUntilMended) {
    const auto& c = GetParam();
    if (c.text) {
        // Written by hand because script() takes a parsed Json value and could not produce
        // malformed text.
        std::ofstream(m_scriptPath) << *c.text;
    } else {
        std::remove(m_scriptPath.c_str());
    }
    // The variable still names this path from SetUp, so a new read is all that is needed.
    ClearServiceError();
    const auto answer = options();
    ASSERT_TRUE(answer && answer->starts_with("error: " + c.error)) << answer.value_or("no answer");
    const std::string reason = answer->substr(std::string("error: ").size());

    const std::string base = m_dir.path().toStdString();
    EXPECT_EQ(take(::Setup(base.c_str(), (base + "/working").c_str(), "/tmp", 0, 0)), reason);
    PlatformInterface platform = recordingPlatform();
    // NewService returns an id rather than a text, so 0 marks the failure and the reason is
    // fetched separately.
    EXPECT_EQ(NewService(kConfig, m_tunnel[0], &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), reason);

    script(Json::object());
    EXPECT_TRUE(options()->starts_with("{"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, BrokenScriptTest, testing::ValuesIn(kBrokenScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// "fail": false and an empty "fail" list both leave the call alone, and "empty": true applies to
// every call, hence the two identical checks. "logLines": 2 makes the started service write relay
// lines, the second of which is awaited.
TEST_F(VeltraxTest, ScriptReadsEveryFieldOfAWellFormedFile) {
    script({{"stderr", "keep"},
            {"logLines", 2},
            {"logLinesPerSecond", 0},
            {"GetTunnelOptions", {{"fail", false}, {"empty", true}, {"delayMs", 1}}},
            {"ServiceStart", {{"fail", Json::array()}, {"error", nullptr}}}});
    EXPECT_EQ(options(), std::nullopt);
    EXPECT_EQ(options(), std::nullopt);

    PlatformInterface platform = recordingPlatform();
    const int64_t id = NewService(kConfig, m_tunnel[0], &platform);
    // Ids start at 1, because 0 is the failure answer.
    ASSERT_GE(id, 1);
    ASSERT_EQ(take(ServiceStart(id)), std::nullopt);
    EXPECT_TRUE(recorder.waitFor([] { return recorder.logged("relay line 2"); }));
    EXPECT_EQ(take(ServiceClose(id)), std::nullopt);
}

TEST_F(VeltraxTest, DemoConfigurationStarts) {
    const std::string config = qm::test::demoEngineConfig(QStringLiteral("42"), {{"JP", "127.0.0.1", 40001}, {"SG", "127.0.0.1", 40002}, {"US", "127.0.0.1", 40003}}).dump();
    EXPECT_EQ(options(config.c_str()),
              R"({"mtu":9000,"autoRoute":true,"dnsServerAddress":"172.19.0.2","inet4Address":["172.19.0.1/30"],)"
              R"("inet6Address":["fdfe:dcba:9876::1/126"]})");
    PlatformInterface platform = recordingPlatform();
    const int64_t id = NewService(config.c_str(), m_tunnel[0], &platform);
    ASSERT_GE(id, 1);
    ASSERT_EQ(take(ServiceStart(id)), std::nullopt);
    // Three servers go in but six outbounds are counted, so adding or dropping an outbound in
    // demoEngineConfig means changing this number.
    EXPECT_TRUE(recorder.waitFor([] { return recorder.logged("router: 6 outbound(s) loaded"); }));
    EXPECT_EQ(take(ServiceClose(id)), std::nullopt);
}

struct NewServiceCase {
    const char* name;
    Json script;
    std::optional<std::string> lastError;
};

class NewServiceFailureTest : public VeltraxTest, public testing::WithParamInterface<NewServiceCase> {};

// A null "error" differs from a missing one: it fails the call with no text at all, so 0 is then
// the only sign of failure. Leaving the entry out gives the default "scripted failure of ..."
// text.
TEST_P(NewServiceFailureTest, AnswersZeroWithTheLastError) {
    script(GetParam().script);
    PlatformInterface platform = recordingPlatform();
    EXPECT_EQ(NewService(kConfig, m_tunnel[0], &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), GetParam().lastError);
    ClearServiceError();
    EXPECT_EQ(take(ReduzovidiGetLastError()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NewServiceFailureTest,
    testing::Values(NewServiceCase{"ScriptedWithText", {{"NewService", {{"fail", {1}}, {"error", "tun busy"}}}}, "tun busy"},
                    NewServiceCase{"ScriptedWithoutText", {{"NewService", {{"fail", {1}}, {"error", nullptr}}}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Each refusal replaces the last error, so the texts can be checked one after another without
// clearing. The descriptor 9999 relies on the test process not having that many files open.
TEST_F(VeltraxTest, RefusesBadDescriptorAndConfiguration) {
    PlatformInterface platform = recordingPlatform();
    EXPECT_EQ(NewService(kConfig, 9999, &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), "new service: invalid tunnel descriptor");
    EXPECT_EQ(NewService("{}", m_tunnel[0], &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), "decode config: missing outbounds");
    EXPECT_EQ(NewService(nested(200000, false).c_str(), m_tunnel[0], &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), "decode config: invalid JSON");
    EXPECT_EQ(NewService(nullptr, m_tunnel[0], &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), "configuration missing");
    EXPECT_EQ(NewService(kConfig, m_tunnel[0], nullptr), 0);
}

TEST_F(VeltraxTest, RunningServiceCallsBackFromItsOwnThreadUntilClosed) {
    PlatformInterface platform = recordingPlatform();
    const int64_t id = NewService(kConfig, m_tunnel[0], &platform);
    ASSERT_GE(id, 1);
    ASSERT_EQ(take(ServiceStart(id)), std::nullopt);
    // The callbacks come from the service's thread, so they may still be on their way when
    // ServiceStart returns.
    ASSERT_TRUE(recorder.waitFor([] { return recorder.monitorStarts == 1 && recorder.logged("router: started"); }));

    // The flag after the index appears in the log as "expensive"; an empty name with index -1 is
    // logged as no default interface.
    ReduzovidiUpdateDefaultInterface(id, "eth0", 2, true, false);
    ReduzovidiUpdateDefaultInterface(id, "", -1, false, false);
    ASSERT_TRUE(recorder.waitFor([] { return recorder.logged("no default interface"); }));
    EXPECT_TRUE(recorder.logged("network: updated default interface eth0, index 2, expensive"));

    // The interface monitor keeps reporting while the service closes: nothing may arrive after.
    std::atomic<bool> reporting{true};
    // Keeps sending updates before, during and after the close, so that a callback escaping the
    // close has a chance to show.
    std::thread monitor([&] {
        while (reporting) ReduzovidiUpdateDefaultInterface(id, "eth1", 3, false, false);
    });
    EXPECT_EQ(take(ServiceClose(id)), std::nullopt);
    // Set only after ServiceClose has returned, so callbacks made while it was still closing, such
    // as the monitor stop, are not counted as late.
    recorder.closed = true;
    // Leaves time for late callbacks while the other thread is still reporting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reporting = false;
    // The thread uses `reporting` by reference and must be joined before leaving the scope;
    // destroying a joinable std::thread ends the program.
    monitor.join();

    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.callsAfterClose, 0);
    EXPECT_EQ(recorder.monitorStops, 1);
    EXPECT_TRUE(recorder.logged("router: closed"));
    // Holds even for callbacks caused by calls made on this thread, such as the monitor stop
    // during ServiceClose.
    for (const auto& thread : recorder.threads) EXPECT_NE(thread, std::this_thread::get_id());
    // A chunk of several lines, coloured, with bracketed counters and verbose levels among them.
    EXPECT_TRUE(recorder.logged("\x1b[37mDEBUG\x1b[0m[0000] router: 1 outbound(s) loaded\r\n"));
    EXPECT_TRUE(recorder.logged("\x1b[90mTRACE"));
}

// A failed start keeps the service registered, so it still has to be closed; a second close then
// finds nothing. That "service not found" call does not count for the script, which makes the
// close of the second service call 2, the one scripted to fail.
TEST_F(VeltraxTest, FailedStartLeavesTheServiceToClose) {
    script({{"ServiceStart", {{"fail", {1}}, {"error", "bind failed"}}}, {"ServiceClose", {{"fail", {2}}}}});
    PlatformInterface platform = recordingPlatform();
    const int64_t first = NewService(kConfig, m_tunnel[0], &platform);
    EXPECT_EQ(take(ServiceStart(first)), "bind failed");
    EXPECT_EQ(take(ServiceClose(first)), std::nullopt);
    EXPECT_EQ(take(ServiceClose(first)), "service not found");

    const int64_t second = NewService(kConfig, m_tunnel[0], &platform);
    // Ids keep growing, so the id of a closed service does not come back for the next one.
    EXPECT_GT(second, first);
    EXPECT_EQ(take(ServiceStart(second)), std::nullopt);
    EXPECT_EQ(take(ServiceClose(second)), "scripted failure of ServiceClose");
    // The scripted failure changes only the answer: the service is gone all the same.
    EXPECT_EQ(take(ServiceStart(second)), "service not found");
    // The failed first start never reached the monitor, so the one start and one stop both belong
    // to the second service.
    EXPECT_EQ(recorder.monitorStarts, 1);
    EXPECT_EQ(recorder.monitorStops, 1);
}

}  // namespace
