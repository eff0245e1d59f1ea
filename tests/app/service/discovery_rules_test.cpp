/*
 * Checks the plain rules behind endpoint discovery: which configured endpoints are accepted and in
 * what form, what counts as a genuine answer, how addresses are shortened for display, and when
 * remembered results run out. The functions are called directly with literal input, including the
 * current time where it matters, so these tests need no server, store or event loop. Endpoint
 * validation runs as a table of named cases, while the other rules each have a test that walks
 * from the accepted form to its refused neighbours.
 */
#include "app/service/discovery_failure.h"
#include "app/service/discovery_rules.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// One row of the validation table. The expected endpoint is empty for every state but Valid, so a
// refused address must not leak back through the result.
struct EndpointCase {
    const char* name;
    const char* configured;
    ConfiguredEndpoint::State state;
    const char* endpoint;
};

class ValidateEndpointTest : public testing::TestWithParam<EndpointCase> {};

TEST_P(ValidateEndpointTest, NormalisesOrRejects) {
    const auto& c = GetParam();
    const auto result = validateEndpoint(QString::fromUtf8(c.configured));
    EXPECT_EQ(result.state, c.state);
    EXPECT_EQ(result.endpoint, QString::fromUtf8(c.endpoint));
}

using S = ConfiguredEndpoint::State;
INSTANTIATE_TEST_SUITE_P(Endpoints, ValidateEndpointTest,
    testing::Values(EndpointCase{"empty", "   ", S::NotConfigured, ""},
                    EndpointCase{"trailing_slash", " https://api.example.test/api/ ", S::Valid, "https://api.example.test/api/v1"},
                    EndpointCase{"v1_slash", "https://api.example.test/v1/", S::Valid, "https://api.example.test/v1"},
                    EndpointCase{"bare_host", "https://api.example.test", S::Valid, "https://api.example.test/v1"},
                    EndpointCase{"http", "http://api.example.test/v1", S::Invalid, ""},
                    EndpointCase{"user_info", "https://u:p@api.example.test/v1", S::Invalid, ""},
                    EndpointCase{"query", "https://api.example.test/v1?x=1", S::Invalid, ""},
                    EndpointCase{"fragment", "https://api.example.test/v1#x", S::Invalid, ""},
                    EndpointCase{"no_host", "https:///v1", S::Invalid, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiscoveryRulesTest, RejectionTexts) {
    EXPECT_EQ(validateEndpoint(QStringLiteral("http://x.test")).rejection,
              QStringLiteral("Rejected insecure Quillmoor API endpoint; HTTPS is required outside local debug development"));
    // A query makes the address malformed even over https, so the two texts separate a wrong
    // scheme from a wrong shape.
    EXPECT_EQ(validateEndpoint(QStringLiteral("https://x.test/?q")).rejection, QStringLiteral("Rejected malformed Quillmoor API endpoint"));
}

// A genuine answer needs status 200 exactly, a numeric code, a string message and a data object
// whose id is not null. Each bad body breaks just one of these rules, so a failure points at the
// check that was lost.
TEST(DiscoveryRulesTest, AuthenticAnswerShape) {
    const Json good = Json::parse(R"({"code":0,"message":"","data":{"id":1,"key":"k"}})");
    EXPECT_TRUE(isAuthenticEndpointAnswer(200, good));
    EXPECT_FALSE(isAuthenticEndpointAnswer(201, good));
    for (const char* bad : {R"({"code":"0","message":"","data":{"id":1,"key":"k"}})", R"({"code":0,"message":""})",
                            R"({"code":0,"message":"","data":[]})", R"({"code":0,"data":{"id":1,"key":"k"}})",
                            R"({"code":0,"message":null,"data":{"id":1,"key":"k"}})", R"({"code":0,"message":"","data":{"id":null,"key":"k"}})",
                            R"([1])"}) {
        EXPECT_FALSE(isAuthenticEndpointAnswer(200, Json::parse(bad))) << bad;
    }
}

TEST(DiscoveryRulesTest, MasksAndSummarisesAddresses) {
    // IPv4 keeps its first three parts and IPv6 only its first group. Text that is neither is
    // hidden completely instead of being passed through.
    EXPECT_EQ(maskAddress(QStringLiteral("203.0.113.7")), QStringLiteral("203.0.113.*"));
    EXPECT_EQ(maskAddress(QStringLiteral("2001:db8::1")), QStringLiteral("2001:*"));
    EXPECT_EQ(maskAddress(QStringLiteral("localhost")), QStringLiteral("***"));
    // Country and site code win over the address when the trace has them, so the ip line is
    // ignored here. Next comes the masked address, and a trace with neither still reads as OK.
    EXPECT_EQ(summariseTrace(QStringLiteral("fl=1\nip=203.0.113.7\nloc=DE\ncolo=FRA\n")), QStringLiteral("DE (FRA)"));
    EXPECT_EQ(summariseTrace(QStringLiteral("ip=203.0.113.7\n")), QStringLiteral("IP: 203.0.113.*"));
    EXPECT_EQ(summariseTrace(QStringLiteral("h=x\n")), QStringLiteral("OK"));
}

TEST(DiscoveryRulesTest, NetworkTypeNames) {
    using K = ConnectionKind;
    // A none entry means no network even when wifi stands beside it, and an empty list means the
    // same.
    EXPECT_EQ(networkTypeName({K::wifi, K::none}), std::nullopt);
    EXPECT_EQ(networkTypeName({}), std::nullopt);
    EXPECT_EQ(networkTypeName({K::vpn}), QStringLiteral("VPN"));
    EXPECT_EQ(networkTypeName({K::mobile, K::wifi}), QStringLiteral("Mobile Data"));
    EXPECT_EQ(networkTypeName({K::other}), QStringLiteral("Other"));
}

TEST(DiscoveryRulesTest, RawContentAddresses) {
    const QString host = QStringLiteral("raw.test");
    // The refs/heads/ part is dropped, so both address forms give a bare branch name. Everything
    // after the branch is the file path, slashes included.
    EXPECT_EQ(parseRawContentAddress(QStringLiteral("https://raw.test/org/repo/refs/heads/main/api/seed.txt"), host),
              (SeedFileCoordinates{QStringLiteral("org"), QStringLiteral("repo"), QStringLiteral("main"), QStringLiteral("api/seed.txt")}));
    EXPECT_EQ(parseRawContentAddress(QStringLiteral("https://raw.test/org/repo/dev/f.txt"), host),
              (SeedFileCoordinates{QStringLiteral("org"), QStringLiteral("repo"), QStringLiteral("dev"), QStringLiteral("f.txt")}));
    EXPECT_EQ(parseRawContentAddress(QStringLiteral("https://elsewhere.test/org/repo/dev/f.txt"), host), std::nullopt);
    // Three path parts name no file, so there are no coordinates to return.
    EXPECT_EQ(parseRawContentAddress(QStringLiteral("https://raw.test/org/repo/dev"), host), std::nullopt);
}

TEST(DiscoveryRulesTest, NoBootstrapMemoryAndRefreshRules) {
    // Only whole-number entries survive. The string and the 1.5 are dropped one by one without
    // losing the good entry beside them, whereas text that is no JSON object gives an empty
    // memory.
    const auto memory = readNoBootstrapMemory(QStringLiteral(R"({"https://a/v1":5,"https://b/v1":"x","https://c/v1":1.5})"));
    EXPECT_EQ(memory, (NoBootstrapMemory{{QStringLiteral("https://a/v1"), 5}}));
    EXPECT_TRUE(readNoBootstrapMemory(QStringLiteral("[1]")).isEmpty());
    EXPECT_TRUE(readNoBootstrapMemory(QStringLiteral("{oops")).isEmpty());
    EXPECT_EQ(readNoBootstrapMemory(writeNoBootstrapMemory(memory)), memory);
    // The end must lie after now and at most one kDayMs ahead. With now at 1000, an end of 1000 +
    // kDayMs just holds, one millisecond more is refused, and an end equal to now has already
    // passed.
    EXPECT_TRUE(isInForce(1000 + kDayMs, 1000));
    EXPECT_FALSE(isInForce(1001 + kDayMs, 1000));
    EXPECT_FALSE(isInForce(1000, 1000));

    const qint64 now = 10 * kDayMs;
    EXPECT_TRUE(isSeedPoolRefreshDue(0, now));
    EXPECT_FALSE(isSeedPoolRefreshDue(now - qint64(23.9 * 3'600'000), now));
    EXPECT_TRUE(isSeedPoolRefreshDue(now - kDayMs, now));
    // A last refresh that lies in the future counts as due, so a clock set back cannot hold off
    // refreshing.
    EXPECT_TRUE(isSeedPoolRefreshDue(now + 1, now));
}

TEST(DiscoveryRulesTest, TextForms) {
    EXPECT_EQ(toString(DiscoveryFailure{DiscoveryFailureReason::githubBlocked, std::nullopt}),
              QStringLiteral("DiscoveryFailure(reason: DiscoveryFailureReason.githubBlocked, detail: null)"));
    // The numeric values are pinned at both ends, 0 and 5, so adding or moving a reason between
    // them fails here.
    EXPECT_EQ(int(DiscoveryFailureReason::noNetwork), 0);
    EXPECT_EQ(int(DiscoveryFailureReason::unknown), 5);
    EXPECT_EQ(toString(NetworkStatus::offline), QStringLiteral("NetworkStatus.offline"));
}

}  // namespace
}  // namespace qm
