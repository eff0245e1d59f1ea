#include "app/connection/core_channel_client.h"
#include "fake_host.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::FakeHost;
using toolkit::MethodReply;
using toolkit::Value;

// What the host does with the call.
enum class Host { Answers, AnswersNull, Fails, NotImplemented, NoHandler };

struct FallbackCase {
    const char* name;
    QString method;
    std::function<QCoro::Task<Value>(CoreChannelClient&)> call;
    Host host;
    Value hostValue;
    Value expected;
};

template <typename T>
std::function<QCoro::Task<Value>(CoreChannelClient&)> asValue(QCoro::Task<T> (CoreChannelClient::*op)()) {
    return [op](CoreChannelClient& client) -> QCoro::Task<Value> {
        auto answer = co_await (client.*op)();
        if constexpr (std::is_same_v<T, std::optional<QString>>) {
            co_return answer ? Value(*answer) : Value();
        } else if constexpr (std::is_same_v<T, ReportedTunnelStatus>) {
            co_return Value(tunnelStatusText(answer.status) + QLatin1Char(':') + answer.text);
        } else {
            co_return Value(answer);
        }
    };
}

const auto kCheck = asValue(&CoreChannelClient::checkTlxPermission);
const auto kStatus = asValue(&CoreChannelClient::getTlxStatus);
const auto kLogPath = asValue(&CoreChannelClient::getLogFilePath);
const auto kChannel = asValue(&CoreChannelClient::getDistributionChannel);
const auto kSelect = [](CoreChannelClient& client) -> QCoro::Task<Value> {
    co_return Value(co_await client.selectOutbound(QStringLiteral("DomesticSplit"), QStringLiteral("Proxy")));
};

const FallbackCase kFallbacks[] = {
    {"PermissionTrue", "checkTlxPermission", kCheck, Host::Answers, true, true},
    {"PermissionNull", "checkTlxPermission", kCheck, Host::AnswersNull, {}, false},
    {"PermissionOfAnotherType", "checkTlxPermission", kCheck, Host::Answers, "yes", false},
    {"PermissionError", "checkTlxPermission", kCheck, Host::Fails, {}, false},
    {"PermissionNoHandler", "checkTlxPermission", kCheck, Host::NoHandler, {}, false},
    // Status rows read "<the value App acts on>:<the text passed on>".
    {"StatusText", "getTlxStatus", kStatus, Host::Answers, "STARTING", "STARTING:STARTING"},
    {"StatusUnknownTextKept", "getTlxStatus", kStatus, Host::Answers, "UNKNOWN", "UNKNOWN:UNKNOWN"},
    {"StatusInLowerCase", "getTlxStatus", kStatus, Host::Answers, "started", "STARTED:started"},
    {"StatusOtherTextKept", "getTlxStatus", kStatus, Host::Answers, "RUNNING", "UNKNOWN:RUNNING"},
    {"StatusNull", "getTlxStatus", kStatus, Host::AnswersNull, {}, "STOPPED:STOPPED"},
    {"StatusError", "getTlxStatus", kStatus, Host::Fails, {}, "STOPPED:STOPPED"},
    {"StatusNumber", "getTlxStatus", kStatus, Host::Answers, 2, "STOPPED:STOPPED"},
    {"LogPath", "getLogFilePath", kLogPath, Host::Answers, "/tmp/debug.log", "/tmp/debug.log"},
    {"LogPathNull", "getLogFilePath", kLogPath, Host::AnswersNull, {}, {}},
    {"LogPathNotImplemented", "getLogFilePath", kLogPath, Host::NotImplemented, {}, {}},
    {"SelectOutboundNotServed", "selectOutbound", kSelect, Host::NotImplemented, {}, false},
    {"DistributionDirect", "getDistributionChannel", kChannel, Host::Answers, "direct", "direct"},
    {"DistributionError", "getDistributionChannel", kChannel, Host::Fails, {}, "appstore"},
    {"DistributionNoHandler", "getDistributionChannel", kChannel, Host::NoHandler, {}, "appstore"},
};

class CoreChannelFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(CoreChannelFallback, AnswersTheFallbackInsteadOfAnError) {
    const FallbackCase& c = GetParam();
    FakeHost host;
    switch (c.host) {
    case Host::Answers: host.answer(c.method, c.hostValue); break;
    case Host::AnswersNull: host.answer(c.method, {}); break;
    case Host::Fails: host.fail(c.method); break;
    case Host::NotImplemented: break;
    case Host::NoHandler: host.core.setMethodCallHandler({}); break;
    }
    CoreChannelClient client(host.app);
    EXPECT_EQ(QCoro::waitFor(c.call(client)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreChannelFallback, testing::ValuesIn(kFallbacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoreChannelClient, StartSendsTheDecodedConfiguration) {
    FakeHost host;
    host.answer(QStringLiteral("startTlx"), true);
    CoreChannelClient client(host.app);
    const QString json = QStringLiteral(R"({"outbounds":[{"tag":"Proxy","name":"Zürich"}]})");
    EXPECT_TRUE(QCoro::waitFor(client.startTlx(QString::fromLatin1(json.toUtf8().toBase64()))));
    ASSERT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    EXPECT_EQ(host.calls.back().arguments, Value(Value::Map{{"config", json}}));
}

TEST(CoreChannelClient, StartWithUndecodableConfigurationSendsNothing) {
    FakeHost host;
    host.answer(QStringLiteral("startTlx"), true);
    CoreChannelClient client(host.app);
    for (const QString& config : {QStringLiteral("not base64!"), QStringLiteral("e30"), QString::fromLatin1(QByteArray("\xff\xfe{}").toBase64())}) {
        EXPECT_FALSE(QCoro::waitFor(client.startTlx(config))) << config.toStdString();
    }
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
}

TEST(CoreChannelClient, RuleSetDirectoryIsAskedOnceEvenWhenNone) {
    FakeHost host;
    host.answer(QStringLiteral("getRuleSetDir"), {});
    CoreChannelClient client(host.app);
    EXPECT_EQ(QCoro::waitFor(client.getRuleSetDirCached()), std::nullopt);
    host.answer(QStringLiteral("getRuleSetDir"), "/rules");
    EXPECT_EQ(QCoro::waitFor(client.getRuleSetDirCached()), std::nullopt);
    EXPECT_EQ(host.callsOf(QStringLiteral("getRuleSetDir")), 1);
}

TEST(CoreChannelClient, RuleSetDirectoryStaysCachedOverManyReads) {
    FakeHost host;
    host.answer(QStringLiteral("getRuleSetDir"), "/group/working/rules");
    CoreChannelClient client(host.app);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QCoro::waitFor(client.getRuleSetDirCached()), QStringLiteral("/group/working/rules"));
    EXPECT_EQ(host.callsOf(QStringLiteral("getRuleSetDir")), 1);
}

struct EventCase {
    const char* name;
    Value event;
    QStringList expected;
};

// Seen events read "<the value App acts on>:<the text passed on>".
const EventCase kEvents[] = {
    {"Status", Value::Map{{"type", "status"}, {"data", "STARTED"}}, {"STARTED:STARTED"}},
    {"UnknownStateKept", Value::Map{{"type", "status"}, {"data", "UNKNOWN"}}, {"UNKNOWN:UNKNOWN"}},
    {"LowerCase", Value::Map{{"type", "status"}, {"data", "started"}}, {"STARTED:started"}},
    {"OtherTextKept", Value::Map{{"type", "status"}, {"data", "RUNNING"}}, {"UNKNOWN:RUNNING"}},
    {"OtherType", Value::Map{{"type", "log"}, {"data", "STARTED"}}, {}},
    {"TypeNotText", Value::Map{{"type", 1}, {"data", "STARTED"}}, {}},
    {"DataNotText", Value::Map{{"type", "status"}, {"data", 3}}, {}},
    {"NotAMap", Value("STARTED"), {}},
};

class CoreChannelStatusEvent : public testing::TestWithParam<EventCase> {};

TEST_P(CoreChannelStatusEvent, PassesOnOnlyStatusTexts) {
    FakeHost host;
    host.serveStatus();
    CoreChannelClient client(host.app);
    QSignalSpy spy(&client, &CoreChannelClient::statusEvent);
    test::settle();
    host.sink->event(GetParam().event);
    host.sendStatus(QStringLiteral("STOPPED"));  // the subscription goes on after a dropped event
    QStringList seen;
    for (const auto& args : spy) seen << tunnelStatusText(args.at(0).value<TunnelStatus>()) + QLatin1Char(':') + args.at(1).toString();
    EXPECT_EQ(seen, GetParam().expected + QStringList{QStringLiteral("STOPPED:STOPPED")});
}

INSTANTIATE_TEST_SUITE_P(Table, CoreChannelStatusEvent, testing::ValuesIn(kEvents),
                         [](const auto& info) { return std::string(info.param.name); });

class CoreChannelResubscription : public testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    VirtualClock clock;
};

TEST_F(CoreChannelResubscription, WithoutHandlerTriesTenMoreTimes300msApart) {
    FakeHost host;
    CoreChannelClient client(host.app);
    test::settle();
    EXPECT_EQ(client.resubscriptions(), 0);
    test::advance(clock, Millis(299), Millis(299));
    EXPECT_EQ(client.resubscriptions(), 0);
    test::advance(clock, Millis(1), Millis(1));
    EXPECT_EQ(client.resubscriptions(), 1);
    test::advance(clock, Millis(10'000));
    EXPECT_EQ(client.resubscriptions(), 10);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(CoreChannelResubscription, HandlerThatArrivesLateGetsTheListener) {
    FakeHost host;
    CoreChannelClient client(host.app);
    QSignalSpy spy(&client, &CoreChannelClient::statusEvent);
    test::advance(clock, Millis(700));
    host.serveStatus();
    test::advance(clock, Millis(300));
    EXPECT_EQ(host.listens, 1);
    host.sendStatus(QStringLiteral("STARTED"));
    ASSERT_EQ(spy.size(), 1);
    test::advance(clock, Millis(5'000));
    EXPECT_EQ(host.listens, 1);
}

TEST_F(CoreChannelResubscription, OtherErrorsLeaveTheSubscription) {
    FakeHost host;
    host.status.setStreamHandler({[](const Value&, toolkit::EventSink sink) -> std::optional<toolkit::ChannelError> {
        sink.error(QStringLiteral("NO_MANAGER"), QStringLiteral("none"));
        return std::nullopt;
    }});
    CoreChannelClient client(host.app);
    test::advance(clock, Millis(5'000));
    EXPECT_EQ(client.resubscriptions(), 0);
}

TEST_F(CoreChannelResubscription, ClosedEventsEmitNothing) {
    FakeHost host;
    host.serveStatus();
    CoreChannelClient client(host.app);
    QSignalSpy spy(&client, &CoreChannelClient::statusEvent);
    test::settle();
    client.closeStatusEvents();
    host.sendStatus(QStringLiteral("STARTED"));
    EXPECT_EQ(spy.size(), 0);
}

}  // namespace
}  // namespace qm
