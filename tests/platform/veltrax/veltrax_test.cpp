#include "platform/veltrax/veltrax.h"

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
    if (!text) return std::nullopt;
    std::string copy(text);
    FreeString(text);
    return copy;
}

// What the engine's callbacks saw; the callbacks have no context, so it is one global.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> logs;
    std::vector<std::thread::id> threads;
    int monitorStarts = 0;
    int monitorStops = 0;
    std::atomic<bool> closed{false};
    std::atomic<int> callsAfterClose{0};

    void reset() {
        std::lock_guard lock(mutex);
        logs.clear();
        threads.clear();
        monitorStarts = monitorStops = 0;
        closed = false;
        callsAfterClose = 0;
    }
    void note(const std::function<void()>& change) {
        if (closed) ++callsAfterClose;
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        change();
        changed.notify_all();
    }
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(3), done);
    }
    bool logged(const std::string& part) {
        for (const auto& text : logs) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

Recorder recorder;

PlatformInterface recordingPlatform() {
    PlatformInterface platform{};
    platform.underNetworkExtension = 1;
    platform.writeLog = [](const char* text) { recorder.note([&] { recorder.logs.emplace_back(text); }); };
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

const char* const kConfig = R"({"outbounds":[{"type":"direct","tag":"direct-out"}],
  "inbounds":[{"type":"tun","tag":"tun-in","address":["172.19.0.1/30"],"auto_route":true}]})";

class VeltraxTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_scriptPath = m_dir.filePath(QStringLiteral("script.json")).toStdString();
        script(Json::object());
        recorder.reset();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, m_tunnel), 0);
    }
    void TearDown() override {
        ::close(m_tunnel[0]);
        ::close(m_tunnel[1]);
        ::unsetenv("QM_VELTRAX_SCRIPT");
        ClearServiceError();
    }
    // Writes the script and makes the engine read it, as a start does.
    void script(const Json& steps) {
        std::ofstream(m_scriptPath) << steps.dump();
        ::setenv("QM_VELTRAX_SCRIPT", m_scriptPath.c_str(), 1);
        ClearServiceError();
    }
    std::optional<std::string> options(const char* config = kConfig) {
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

struct OptionsCase {
    const char* name;
    const char* config;
    int32_t includeRoutes;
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
    {"AutoRouteNotABoolean", R"({"outbounds":[],"inbounds":[{"type":"tun","auto_route":"yes"}]})", 1,
     "error: tun inbound: auto_route must be a boolean"},
};

class TunnelOptionsTest : public VeltraxTest, public testing::WithParamInterface<OptionsCase> {};

TEST_P(TunnelOptionsTest, DerivesFromTheTunInbound) {
    const auto& c = GetParam();
    char* out = nullptr;
    auto error = take(GetTunnelOptions(c.config, c.includeRoutes, &out));
    const auto result = error ? std::optional("error: " + *error) : take(out);
    EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Configs, TunnelOptionsTest, testing::ValuesIn(kOptionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
    script({{"Setup", {{"fail", true}, {"error", "disk full"}}}, {"RedirectStderr", {{"fail", {1}}}}});
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 0, 0)), "disk full");
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 0, 0)), "disk full");
    EXPECT_EQ(take(RedirectStderr((base + "/stderr.log").c_str())), "scripted failure of RedirectStderr");

    script(Json::object());
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 0, 0)), std::nullopt);
    EXPECT_TRUE(QDir(QString::fromStdString(working)).exists());
    EXPECT_EQ(take(::Setup("relative", working.c_str(), "/tmp", 0, 0)), "setup: paths must be absolute");
    EXPECT_EQ(take(::Setup(base.c_str(), working.c_str(), "/tmp", 1, 0)), "setup: unsupported flags");
}

struct NewServiceCase {
    const char* name;
    Json script;
    std::optional<std::string> lastError;
};

class NewServiceFailureTest : public VeltraxTest, public testing::WithParamInterface<NewServiceCase> {};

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

TEST_F(VeltraxTest, RefusesBadDescriptorAndConfiguration) {
    PlatformInterface platform = recordingPlatform();
    EXPECT_EQ(NewService(kConfig, 9999, &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), "new service: invalid tunnel descriptor");
    EXPECT_EQ(NewService("{}", m_tunnel[0], &platform), 0);
    EXPECT_EQ(take(ReduzovidiGetLastError()), "decode config: missing outbounds");
    EXPECT_EQ(NewService(kConfig, m_tunnel[0], nullptr), 0);
}

TEST_F(VeltraxTest, RunningServiceCallsBackFromItsOwnThreadUntilClosed) {
    PlatformInterface platform = recordingPlatform();
    const int64_t id = NewService(kConfig, m_tunnel[0], &platform);
    ASSERT_GE(id, 1);
    ASSERT_EQ(take(ServiceStart(id)), std::nullopt);
    ASSERT_TRUE(recorder.waitFor([] { return recorder.monitorStarts == 1 && recorder.logged("router: started"); }));

    ReduzovidiUpdateDefaultInterface(id, "eth0", 2, true, false);
    ReduzovidiUpdateDefaultInterface(id, "", -1, false, false);
    ASSERT_TRUE(recorder.waitFor([] { return recorder.logged("no default interface"); }));
    EXPECT_TRUE(recorder.logged("network: updated default interface eth0, index 2, expensive"));

    // The interface monitor keeps reporting while the service closes: nothing may arrive after.
    std::atomic<bool> reporting{true};
    std::thread monitor([&] {
        while (reporting) ReduzovidiUpdateDefaultInterface(id, "eth1", 3, false, false);
    });
    EXPECT_EQ(take(ServiceClose(id)), std::nullopt);
    recorder.closed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reporting = false;
    monitor.join();

    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.callsAfterClose, 0);
    EXPECT_EQ(recorder.monitorStops, 1);
    EXPECT_TRUE(recorder.logged("router: closed"));
    for (const auto& thread : recorder.threads) EXPECT_NE(thread, std::this_thread::get_id());
    // A chunk of several lines, coloured, with bracketed counters and verbose levels among them.
    EXPECT_TRUE(recorder.logged("\x1b[37mDEBUG\x1b[0m[0000] router: 1 outbound(s) loaded\r\n"));
    EXPECT_TRUE(recorder.logged("\x1b[90mTRACE"));
}

TEST_F(VeltraxTest, FailedStartLeavesTheServiceToClose) {
    script({{"ServiceStart", {{"fail", {1}}, {"error", "bind failed"}}}, {"ServiceClose", {{"fail", {2}}}}});
    PlatformInterface platform = recordingPlatform();
    const int64_t first = NewService(kConfig, m_tunnel[0], &platform);
    EXPECT_EQ(take(ServiceStart(first)), "bind failed");
    EXPECT_EQ(take(ServiceClose(first)), std::nullopt);
    EXPECT_EQ(take(ServiceClose(first)), "service not found");

    const int64_t second = NewService(kConfig, m_tunnel[0], &platform);
    EXPECT_GT(second, first);
    EXPECT_EQ(take(ServiceStart(second)), std::nullopt);
    EXPECT_EQ(take(ServiceClose(second)), "scripted failure of ServiceClose");
    EXPECT_EQ(take(ServiceStart(second)), "service not found");
    EXPECT_EQ(recorder.monitorStarts, 1);
    EXPECT_EQ(recorder.monitorStops, 1);
}

}  // namespace
