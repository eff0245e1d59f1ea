/*
 * Checks how servers are ordered and turned into endpoints, and how TCP connect probes to them
 * run, end and are cancelled. The tables at the top are plain calls; the later tests connect to
 * loopback servers, so they have to let the event loop turn before they look at the server's side.
 * Cancelling goes through a CancelToken that the caller owns and may share between probes. Tests
 * therefore watch two things after a probe: the callbacks left on the token and the connections
 * left open.
 */
#include "app/connection/server_probe.h"
#include "common/async.h"
#include "common/clock.h"

#include "loopback_server.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;
using qm::Json;
using qm::test::LoopbackServer;

namespace {

// An empty string still leaves the key in place. Cases that need a key to be missing build their
// Json directly.
Json server(const char* country, const char* zone, const char* addr) {
    return Json{{"country", country}, {"zone", zone}, {"addr", addr}};
}

QStringList addrsOf(const std::vector<Json>& servers) {
    QStringList addrs;
    for (const auto& s : servers) addrs << QString::fromStdString(s["addr"].get<std::string>());
    return addrs;
}

struct InterleaveCase {
    const char* name;
    std::vector<Json> servers;
    QStringList order;
};

// Countries take turns in the order they first appear. In the first row, round one gives a1, b1,
// c1; C is then used up and round two gives a2, b2. Servers without a country share a single
// group: x1 and x2 are split by a1, whereas a group for each would give x1, x2, a1.
const InterleaveCase kInterleave[] = {
    {"RoundRobinOverCountries",
     {server("A", "", "a1"), server("A", "", "a2"), server("B", "", "b1"), server("C", "", "c1"), server("B", "", "b2")},
     {"a1", "b1", "c1", "a2", "b2"}},
    {"OneCountryKeepsListOrder", {server("A", "", "a1"), server("A", "", "a2"), server("A", "", "a3")}, {"a1", "a2", "a3"}},
    {"MissingCountryIsAGroupOfItsOwn",
     {Json{{"addr", "x1"}}, Json{{"addr", "x2"}}, server("A", "", "a1")},
     {"x1", "a1", "x2"}},
    {"Empty", {}, {}},
};

class InterleaveTest : public testing::TestWithParam<InterleaveCase> {};

TEST_P(InterleaveTest, GivesEveryCountryAnEarlyTurn) {
    EXPECT_EQ(addrsOf(qm::interleaveByCountry(GetParam().servers)), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Table, InterleaveTest, testing::ValuesIn(kInterleave),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndpointCase {
    const char* name;
    Json server;
    const char* domain;
    // Host and port the server should be probed at; an empty host means there is nothing to probe.
    qm::ServerEndpoint expected;
};

// With both a zone and a domain, the host is the lower-cased zone under the domain, and the
// address is ignored along with its port: 8443 in the first row becomes 443. Otherwise the address
// is used, and a number after the colon is split off only if it is a possible port, so 70000 and 0
// stay in the host. An address with several colons is not split, or fe80::1 would lose its last
// part as port 1. A zone that is not a string counts as absent.
const EndpointCase kEndpoints[] = {
    {"ZoneUnderTheDomain", server("US", "US-West", "1.2.3.4:8443"), "svc.test", {"us-west.svc.test", 443}},
    {"NoZoneGivesTheAddress", server("US", "", "1.2.3.4"), "svc.test", {"1.2.3.4", 443}},
    {"ZoneOfAnotherKindIsNone", Json{{"zone", 5}, {"addr", "h"}}, "svc.test", {"h", 443}},
    {"NoDomainGivesTheAddress", server("JP", "JP", "127.0.0.1:40001"), "", {"127.0.0.1", 40001}},
    {"AddressNamesItsPort", server("JP", "", "h.test:8443"), "svc.test", {"h.test", 8443}},
    {"PortOutOfRangeIsPartOfTheHost", server("JP", "", "h.test:70000"), "svc.test", {"h.test:70000", 443}},
    {"PortZeroIsPartOfTheHost", server("JP", "", "h.test:0"), "svc.test", {"h.test:0", 443}},
    {"Ipv6HasNoPort", server("JP", "", "fe80::1"), "svc.test", {"fe80::1", 443}},
    {"NothingToProbe", Json::object(), "svc.test", {"", 443}},
};

class EndpointTest : public testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointTest, ZoneUnderTheServerDomainElseTheAddress) {
    const auto& c = GetParam();
    const auto endpoint = qm::serverEndpoint(c.server, QString::fromLatin1(c.domain));
    EXPECT_EQ(endpoint.host, c.expected.host);
    EXPECT_EQ(endpoint.port, c.expected.port);
}

INSTANTIATE_TEST_SUITE_P(Table, EndpointTest, testing::ValuesIn(kEndpoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerProbe, TaskKeyNamesHostAndPort) {
    // The port is left out of the call, so the key also shows that 443 is the default.
    EXPECT_EQ(qm::serverProbeTaskKey("us-west.svc.test"), "tcp|us-west.svc.test|443");
}

// --- against loopback servers ---------------------------------------------------------------

std::optional<std::int64_t> probe(const QString& host, quint16 port) {
    // Turns the event loop until the probe ends. Nobody else holds this token, so the probe cannot
    // be cancelled from outside.
    return QCoro::waitFor(qm::probeServer(host, std::make_shared<qm::CancelToken>(), port));
}

TEST(ServerProbe, ConnectTimeOrNone) {
    LoopbackServer listening(LoopbackServer::Mode::Tcp);
    const auto latency = probe("127.0.0.1", listening.port());
    ASSERT_TRUE(latency);
    // A loopback connect can be quick enough to measure as 0, so 0 counts as reached. Failure is
    // the empty optional, which the assertion above rules out.
    EXPECT_GE(*latency, 0);
    // The server learns of the connection and of its close through later events, so both have to
    // be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listening.accepted() == 1 && listening.open() == 0; }, 2000));
    EXPECT_EQ(probe("127.0.0.1", LoopbackServer::refusingPort()), std::nullopt);
    // The port does listen here, so the missing host alone makes the probe give none.
    EXPECT_EQ(probe("", listening.port()), std::nullopt);
}

// The socket's close-on-cancel and each race's abort registration end with the probe, so a
// token that outlives it (a batch's) runs nothing of a probe long gone.
TEST(ServerProbe, ProbeDropsItsCancelCallbacksWhenItEnds) {
    LoopbackServer listening(LoopbackServer::Mode::Tcp);
    LoopbackServer silent(LoopbackServer::Mode::Silent);
    const struct {
        const char* name;
        quint16 port;
    } cases[] = {{"answered", listening.port()}, {"refused", LoopbackServer::refusingPort()}};
    for (const auto& c : cases) {
        auto token = std::make_shared<qm::CancelToken>();
        QCoro::waitFor(qm::probeServer("127.0.0.1", token, c.port));
        EXPECT_EQ(token->callbackCount(), 0u) << c.name;
        // The token belongs to the caller and may serve other probes, so a probe that ends, even
        // by a refusal, must not cancel it.
        EXPECT_FALSE(token->cancelled()) << c.name;
    }

    auto token = std::make_shared<qm::CancelToken>();
    // Started without waiting, so the token can be looked at while the probe is still running.
    const auto pending = qm::Shared<std::optional<std::int64_t>>::run(qm::probeServer("127.0.0.1", token, silent.port()));
    EXPECT_GT(token->callbackCount(), 0u) << "a running probe listens for its cancel";
    token->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isDone(); }, 2000));
    EXPECT_EQ(token->callbackCount(), 0u);
    // Once cancelled, the token does not store a new callback and returns 0, so a late
    // registration cannot pile up on it.
    EXPECT_EQ(token->onCancel([] {}), 0u) << "a cancelled token keeps nothing";
}

TEST(ServerProbe, ConnectionThatDoesNotStandIn4sGivesNone) {
    qm::VirtualClock clock;
    // Installed before the probe starts, so that its time limit is counted on this clock.
    qm::Clock::setInstance(&clock);
    LoopbackServer listening(LoopbackServer::Mode::Tcp);
    // No event is processed, so the connection cannot stand before the clock runs out.
    const auto stalled = qm::Shared<std::optional<std::int64_t>>::run(
        qm::probeServer("127.0.0.1", std::make_shared<qm::CancelToken>(), listening.port()));
    // 3999 ms and then 1 ms test the 4 s limit from both sides. The limit takes effect inside
    // advance(), as no event loop turns in between.
    clock.advance(3999ms);
    EXPECT_FALSE(stalled.isDone());
    clock.advance(1ms);
    EXPECT_TRUE(stalled.isDone());
    EXPECT_EQ(stalled.value(), std::nullopt);
    // The instance is global and the clock is a local of this test, so a pointer left in place
    // would dangle for the tests that follow. The checks above are EXPECTs, which do not return
    // early and skip this line.
    qm::Clock::setInstance(nullptr);
}

TEST(ServerProbe, EqualHostsShareOneProbeAndHostlessServersGetNone) {
    LoopbackServer listening(LoopbackServer::Mode::Tcp);
    // US and DE have one address between them and JP has none. None has a zone, so the domain
    // passed below is not used for a host.
    const std::vector<Json> servers{server("US", "", "127.0.0.1"), server("DE", "", "127.0.0.1"), server("JP", "", "")};
    std::vector<std::pair<QString, std::optional<std::int64_t>>> results;
    QCoro::waitFor(qm::probeServers(servers, std::make_shared<qm::CancelToken>(), "svc.test",
                                    [&](const Json& s, std::optional<std::int64_t> latency) {
                                        results.emplace_back(QString::fromStdString(s["country"].get<std::string>()), latency);
                                    },
                                    listening.port()));
    // Checked before the map is built, because the map would hide a country reported twice. The
    // map also frees the checks from the order in which results arrive.
    ASSERT_EQ(results.size(), 3u);
    std::map<QString, std::optional<std::int64_t>> byCountry(results.begin(), results.end());
    // Without this check the next line would also pass if both had failed.
    EXPECT_TRUE(byCountry["US"]);
    EXPECT_EQ(byCountry["US"], byCountry["DE"]);
    EXPECT_EQ(byCountry["JP"], std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listening.open() == 0; }, 2000));
    EXPECT_EQ(listening.accepted(), 1);
}

// A long list once left a registration on its group for every server; the address's own
// port is where a demo server listens.
TEST(ServerProbe, ServersAtTheirAddressesLeaveNoCallbackOnTheirGroup) {
    LoopbackServer listening(LoopbackServer::Mode::Tcp);
    const std::string addr = "127.0.0.1:" + std::to_string(listening.port());
    std::vector<Json> servers;
    // Zone is set to "JP" on all six, but the call below passes an empty domain, so the address
    // and its own port are used.
    for (const char* country : {"US", "DE", "JP", "US", "DE", "JP"}) servers.push_back(server(country, "JP", addr.c_str()));
    auto group = std::make_shared<qm::CancelToken>();
    int reached = 0;
    QCoro::waitFor(qm::probeServers(servers, group, "", [&](const Json&, std::optional<std::int64_t> latency) { reached += latency ? 1 : 0; }));
    // Six reports come from a single connection: the count is of servers told, not of probes made.
    EXPECT_EQ(reached, 6);
    EXPECT_EQ(group->callbackCount(), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listening.open() == 0; }, 2000));
    EXPECT_EQ(listening.accepted(), 1) << "one endpoint, one probe";
}

TEST(ServerProbe, AbortedGroupReportsNothing) {
    LoopbackServer silent(LoopbackServer::Mode::Silent);
    auto group = std::make_shared<qm::CancelToken>();
    int reported = 0;
    const auto done = qm::Shared<void>::run(qm::probeServers({server("US", "", "127.0.0.1"), server("DE", "", "127.0.0.1")}, group,
                                                             "svc.test", [&](const Json&, auto) { ++reported; },
                                                             silent.port()));
    // Cancelled while both servers still wait for a result. The group task has to finish even so,
    // but without calling the reporter.
    group->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isDone(); }, 2000));
    EXPECT_EQ(reported, 0);
    // Cancelling also has to close the socket; a finished task alone would not show that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.open() == 0; }, 2000));
}

}  // namespace
