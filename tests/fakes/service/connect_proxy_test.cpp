/*
 * Checks the proxy at two levels: the choice of a rule for a host name, as a table of cases, and
 * whole HTTPS requests sent through a live proxy. The end-to-end tests set rules, send a request
 * with the client and then compare its outcome with what the proxy and the service recorded.
 * Looking at both sides shows where a failed request stopped.
 */
#include "tests/fakes/service/connect_proxy.h"
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_client.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Action = ProxyRule::Action;

struct RuleCase {
    const char* name;
    const char* host;
    // Empty when no rule may match the host.
    std::optional<Action> expected;
};

// "*.test" forwards, two names under it are singled out, and "*.blocked.test" is narrower.
const std::vector<ProxyRule> kRules = {
    {"*.test", Action::Forward, 1},
    {"cdn.test", Action::Refuse},
    {"*.blocked.test", Action::Blackhole},
};

// "raw.blocked.test" fits both wildcards and must take the narrower one. "contest" ends in "test"
// but not in ".test", so it matches nothing.
const RuleCase kRuleCases[] = {
    {"WildcardCoversEveryDepth", "api.demo.test", Action::Forward},
    {"ExactNameWinsOverWildcard", "cdn.test", Action::Refuse},
    {"LetterCaseIgnored", "CDN.Test", Action::Refuse},
    {"LongerWildcardWins", "raw.blocked.test", Action::Blackhole},
    {"WildcardNeedsALabel", "test", std::nullopt},
    {"SuffixMustFollowADot", "contest", std::nullopt},
    {"OtherDomain", "api.demo.example", std::nullopt},
};

class RuleFor : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleFor, PicksTheClosestRule) {
    const auto rule = ruleFor(kRules, QString::fromLatin1(GetParam().host));
    // Reduces the rule to its action, keeping "no rule" as an empty optional so that both outcomes
    // compare in one line.
    EXPECT_EQ(rule ? std::optional(rule->action) : std::nullopt, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RuleFor, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The proxy is declared before the client because members are built in that order, and the client
// needs the proxy's port when it is constructed.
class ThroughProxy : public FakeServiceFixture {
protected:
    ConnectProxy proxy;
    TestClient client{TestClient::Trust::TestCa, proxy.networkProxy()};
};

TEST_F(ThroughProxy, CarriesTlsToATestNameWithHostnameVerification) {
    ASSERT_TRUE(service.serveHostNames({"api.demo.test"}));
    // The same path is registered twice with different answers, so the body shows that the route
    // naming the host wins over the general one.
    service.on({"GET", "/v1/ed25519.pub"}, FakeService::json(1, "any host"));
    service.on({"GET", "/v1/ed25519.pub", "api.demo.test"}, FakeService::json(0, "ok", {{"id", "demo"}, {"key", "k"}}));
    proxy.forward("*.test", service);

    const auto outcome = client.get(QUrl("https://api.demo.test/v1/ed25519.pub"));

    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_EQ(outcome.body, R"({"code":0,"message":"ok","data":{"id":"demo","key":"k"}})");
    EXPECT_EQ(proxy.connectRequests(), QStringList{"api.demo.test:443"});
    ASSERT_EQ(service.requests().size(), 1u);
    // The service must see the test name, not the loopback address that the tunnel connects to.
    EXPECT_EQ(service.requests().front().host, "api.demo.test");
}

TEST_F(ThroughProxy, NameTheCertificateDoesNotCoverFailsTheHandshake) {
    proxy.forward("*.test", service);  // "*.test" in the certificate covers one label only

    EXPECT_EQ(client.get(QUrl("https://api.other.test/v1/ed25519.pub")).error, QNetworkReply::SslHandshakeFailedError);
    // The handshake fails before any HTTP is sent, so the service has no request to record.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ThroughProxy, UnknownHostIsRefusedAndRecorded) {
    proxy.forward("*.test", service);

    const auto outcome = client.get(QUrl("https://seeds.example.org/list.txt"));

    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.error, QNetworkReply::NoError);
    // Only the host is kept here, without the port that connectRequests() adds.
    EXPECT_EQ(proxy.unknownHosts(), QStringList{"seeds.example.org"});
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ThroughProxy, RefusedHostFailsAtOnce) {
    proxy.forward("*.test", service);
    proxy.refuse("cdn.test");

    // Qt reports the proxy's 503 to a CONNECT as a refused connection.
    EXPECT_EQ(client.get(QUrl("https://cdn.test/cdn-cgi/trace")).error, QNetworkReply::ConnectionRefusedError);
    // A host with a refusing rule is still a known host; only those without a rule are listed.
    EXPECT_TRUE(proxy.unknownHosts().isEmpty());
}

TEST_F(ThroughProxy, BlackholedHostNeverAnswers) {
    proxy.blackhole("short.test");

    // The proxy holds the connection open without a reply, so the 300 ms limit is what ends the
    // request.
    const auto outcome = client.send("GET", QUrl("https://short.test/abc"), {}, 300ms);

    EXPECT_EQ(outcome.error, QNetworkReply::OperationCanceledError);
    // Shows that the CONNECT did reach the proxy, so the silence came from the rule and not from a
    // failed connection.
    EXPECT_EQ(proxy.connectRequests(), QStringList{"short.test:443"});
}

}  // namespace
}  // namespace qm::test
