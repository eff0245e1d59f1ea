/*
 * Drives the client's fetch calls through the fixture and checks which answers come from a kept
 * copy and which need a new request. A test scripts a route's answer on `service`, moves the
 * virtual clock where age matters, and inspects the returned envelope of code, message and data or
 * the list of recorded requests. Order matters within a test: a good fetch has to precede the
 * failing ones, since it leaves the copy that they may hand out. The last test turns to the fake
 * service itself and checks which of several matching routes answers.
 */
#include "tests/app/service_data/data_fixture.h"

#include "app/service/service_result.h"

#include <functional>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Call = std::function<QCoro::Task<Json>(ApiService&)>;

// Carries 429 both in the envelope and as the HTTP status, whereas the 400 refusals below set only
// the envelope code.
const Answer kRateLimited = FakeService::json(429, QStringLiteral("Too many requests")).withStatus(429);

// One fetch and the route it asks. The method and path must match what `call` really requests, or
// the scripted failures would not reach it.
struct CachedCase {
    const char* name;
    QByteArray method;
    const char* path;
    Call call;
    bool failureKeepsCopy;  // a refused fetch still hands out the copy (orders, devices)
};

class CachedFetchTest : public DataFixture, public testing::WithParamInterface<CachedCase> {
protected:
    // The clock moves before the call, so the copy from the previous stage is too old to be served
    // unasked and the scripted answer decides the outcome.
    Json fetch() {
        clock.advance(301s);  // past the shared freshness window
        return drive(GetParam().call(*api));
    }
    void answerWith(Answer answer) { service.on(Route{GetParam().method, QString::fromLatin1(GetParam().path)}, std::move(answer)); }
};

// Takes one client through a good, a rate limited, a refused and a dropped fetch. The copy from
// the first stage has to survive the later failures, so that stage must stay first. A rate limit
// hands out the copy in every case; the other two failures do so only where failureKeepsCopy is
// set, so for a 400 "orders" returns data and "referral_code" returns null.
TEST_P(CachedFetchTest, ServesTheLastGoodCopyOnlyWhereItKeepsOne) {
    const auto& c = GetParam();
    auto& account = signedIn();
    // `account` is a reference into the backend, so the order added here is one the service can
    // list.
    account.orders.push_back(Json{{"id", "o1"}, {"product_id", "1"}, {"amount", 1}, {"status", "pending"}});

    const Json fresh = fetch();
    ASSERT_EQ(fresh["code"], 0) << fresh.dump();
    ASSERT_FALSE(fresh["data"].is_null());

    answerWith(kRateLimited);
    const Json limited = fetch();
    EXPECT_EQ(limited["code"], 429);
    // The service said "Too many requests"; the client puts its own text in place of it when it
    // has a copy to give. RateLimitWithoutACopyPassesTheAnswerOn covers the other side.
    EXPECT_EQ(limited["message"], "Rate limit exceeded. Using cached data.");
    EXPECT_FALSE(limited["data"].is_null());

    answerWith(FakeService::json(400, QStringLiteral("Refused")));
    const Json refused = fetch();
    // A refusal keeps the service's code and text even where the data is filled from the copy.
    EXPECT_EQ(refused["code"], 400);
    EXPECT_EQ(refused["message"], "Refused");
    // Compares both ways: a copy handed out where none is expected fails as well as a missing one.
    EXPECT_EQ(!refused["data"].is_null(), c.failureKeepsCopy) << refused.dump();

    answerWith(Answer::dropped());
    const Json dropped = fetch();
    // No envelope arrives on a dropped connection, so the client forms the answer itself with code
    // -1. Only the fixed start of its message is compared.
    EXPECT_EQ(dropped["code"], -1);
    EXPECT_TRUE(QString::fromStdString(dropped["message"].get<std::string>()).startsWith(QStringLiteral("Network error: ")));
    EXPECT_EQ(!dropped["data"].is_null(), c.failureKeepsCopy);
}

// Some cases share a path and differ by method alone, such as GET and POST on /v1/affiliate. The
// case name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Fetches, CachedFetchTest,
    testing::Values(CachedCase{"orders", "GET", "/v1/order", [](ApiService& s) { return s.fetchOrders(); }, true},
                    CachedCase{"devices", "POST", "/v1/device", [](ApiService& s) { return s.fetchDevices(); }, true},
                    CachedCase{"referral_code", "GET", "/v1/affiliate", [](ApiService& s) { return s.fetchReferralCode(); }, false},
                    CachedCase{"downline", "POST", "/v1/affiliate", [](ApiService& s) { return s.fetchDownline(std::nullopt); }, false},
                    CachedCase{"commission_history", "POST", "/v1/commission", [](ApiService& s) { return s.fetchCommissionHistory(false); }, false},
                    CachedCase{"commission_stats", "GET", "/v1/commission", [](ApiService& s) { return s.fetchCommissionStats(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

class SharedWindowTest : public DataFixture {};

TEST_F(SharedWindowTest, OneFreshFetchServesTheOthersCopiesWithoutRequests) {
    signedIn();
    EXPECT_EQ(drive(api->fetchReferralCode())["code"], 0);
    EXPECT_EQ(drive(api->fetchDownline(std::nullopt))["code"], 0);
    clock.advance(200s);
    // Counts requests to all routes, so a call that asked on some other path would show too.
    const auto before = service.requests().size();
    EXPECT_EQ(drive(api->fetchReferralCode())["code"], 0);
    EXPECT_EQ(drive(api->fetchDownline(std::nullopt))["code"], 0);
    EXPECT_EQ(service.requests().size(), before);
    // A depth, or force, always asks.
    EXPECT_EQ(drive(api->fetchDownline(2))["code"], 0);
    EXPECT_EQ(drive(api->fetchCommissionStats(true))["code"], 0);
    // One request each for the depth and the forced call. The commission request is the last one,
    // so the downline body is looked up by its route.
    EXPECT_EQ(service.requests().size(), before + 2);
    EXPECT_EQ(service.requests().back().path, QStringLiteral("/v1/commission"));
    EXPECT_EQ(service.requestsTo(Route{"POST", QStringLiteral("/v1/affiliate")}).back().json(), Json::parse(R"({"depth":2})"));
}

// The refusal has code 400 and only its text speaks of a rate limit, yet the answer comes back as
// 429 with the rate limit wording. Its data is null although a good fetch came first, because
// commission stats hand out no copy on a 400.
TEST_F(SharedWindowTest, RelabellingDropsACopyServedAsAFailure) {
    signedIn();
    EXPECT_EQ(drive(api->getCommissionStats(false))["message"], "Commission stats retrieved");
    clock.advance(301s);
    service.on(Route{"GET", QStringLiteral("/v1/commission")}, FakeService::json(400, QStringLiteral("RATE LIMIT hit")));
    EXPECT_EQ(drive(api->getCommissionStats(false)), Json::parse(R"({"code":429,"message":"Rate limit exceeded. Using cached data.","data":null})"));
}

TEST_F(SharedWindowTest, RateLimitWithoutACopyPassesTheAnswerOn) {
    signedIn();
    // This is the first order fetch, so there is nothing to fall back on and the service's code
    // and text go through with null data.
    service.on(Route{"GET", QStringLiteral("/v1/order")}, kRateLimited);
    EXPECT_EQ(drive(api->fetchOrders()), Json::parse(R"({"code":429,"message":"Too many requests","data":null})"));
    service.on(Route{"POST", QStringLiteral("/v1/device")}, kRateLimited);
    // With an empty device list set, the rate limited fetch answers with the text for no devices
    // instead of the service's message.
    api->setDevices({});
    EXPECT_EQ(drive(api->fetchDevices())["message"], "No devices found");
}

struct PlainCase {
    const char* name;
    QByteArray method;
    const char* path;
    Call call;
    // An empty text here or in emptyFailure means the message is not checked, as for "notices".
    // Neither may be null, since the test reads the first character.
    const char* success;
    const char* emptyFailure;  // the text of a refusal without a message
};

class PlainFetchTest : public DataFixture, public testing::WithParamInterface<PlainCase> {};

// Unlike the cached cases, these are called in succession without moving the clock, and each later
// call must still reach the service to see the scripted failure.
TEST_P(PlainFetchTest, AnswersSuccessRefusalAndTransportFailure) {
    const auto& c = GetParam();
    // The cancel_order case needs o1 to exist for its first, successful call. Its two later calls
    // meet scripted answers, so the backend is not asked to cancel the same order again.
    signedIn().orders.push_back(Json{{"id", "o1"}, {"product_id", "1"}, {"amount", 1}, {"status", "pending"}});
    const Route route{c.method, QString::fromLatin1(c.path)};

    const Json ok = drive(c.call(*api));
    EXPECT_EQ(ok["code"], 0) << ok.dump();
    if (*c.success) {
        EXPECT_EQ(ok["message"], c.success);
    }

    // The empty message makes the client supply its own failure text, which emptyFailure names.
    service.on(route, FakeService::json(503, {}).withStatus(503));
    const Json refused = drive(c.call(*api));
    EXPECT_EQ(refused["code"], 503);
    if (*c.emptyFailure) {
        EXPECT_EQ(refused["message"], c.emptyFailure);
    }

    service.on(route, Answer::dropped());
    const Json dropped = drive(c.call(*api));
    EXPECT_EQ(dropped["code"], -1);
}

INSTANTIATE_TEST_SUITE_P(Fetches, PlainFetchTest,
    testing::Values(
        PlainCase{"wallet", "GET", "/v1/wallet", [](ApiService& s) { return s.fetchWallet(); }, "Wallet info retrieved", "Failed to get wallet info"},
        PlainCase{"transactions", "POST", "/v1/wallet", [](ApiService& s) { return s.fetchWalletTransactions(); }, "Transactions retrieved",
                  "Failed to get transactions"},
        PlainCase{"membership", "GET", "/v1/member", [](ApiService& s) { return s.fetchMembership(); }, "Membership info retrieved",
                  "Failed to get membership info"},
        PlainCase{"products", "POST", "/v1/public/product", [](ApiService& s) { return s.fetchProducts(); }, "Shop products retrieved",
                  "Failed to get shop products"},
        PlainCase{"bonuses", "GET", "/v1/bonus", [](ApiService& s) { return s.fetchBonuses(); }, "Bonuses retrieved successfully",
                  "Failed to get bonuses"},
        PlainCase{"servers", "GET", "/v1/public/server", [](ApiService& s) { return s.fetchServers(); }, "Servers retrieved successfully",
                  "Failed to get servers"},
        PlainCase{"legal", "GET", "/v1/public/legal", [](ApiService& s) { return s.fetchLegalDocuments(); }, "Legal documents retrieved",
                  "Failed to get legal documents"},
        PlainCase{"rating", "GET", "/v1/review", [](ApiService& s) { return s.fetchRating(); }, "Rating retrieved successfully",
                  "Failed to get rating"},
        PlainCase{"tickets", "GET", "/v1/ticket", [](ApiService& s) { return s.fetchTickets(); }, "Support tickets retrieved",
                  "Failed to get support tickets"},
        PlainCase{"notices", "GET", "/v1/notices", [](ApiService& s) { return s.fetchNotices(); }, "", ""},
        PlainCase{"cancel_order", "DELETE", "/v1/order/o1", [](ApiService& s) { return s.cancelOrder(QStringLiteral("o1")); },
                  "Order cancelled successfully", "Failed to cancel order"}),
    [](const auto& info) { return std::string(info.param.name); });

class OrderCopyTest : public DataFixture {};

TEST_F(OrderCopyTest, CancellingMarksTheKeptOrderAndAnnouncesIt) {
    auto& account = signedIn();
    account.orders.push_back(Json{{"id", "o1"}, {"product_id", "1"}, {"amount", 1}, {"status", "pending"}});
    std::vector<Json> announced;
    int announcements = 0;
    // The listener holds references to locals of this test. It keeps the latest list and counts
    // the calls, so a missing update and a superfluous one both show.
    api->addOrderListener([&](const std::vector<Json>& orders) {
        announced = orders;
        ++announcements;
    });
    drive(api->fetchOrders());
    // The fetch announces once by itself; the counts below build on that, hence the ASSERT.
    ASSERT_EQ(announcements, 1);
    EXPECT_EQ(drive(api->cancelOrder(QStringLiteral("o1")))["code"], 0);
    EXPECT_EQ(announcements, 2);
    // The test makes no second fetch, so the new status has to reach the listener through the
    // cancellation.
    EXPECT_EQ(announced.front()["status"], "cancelled");

    // Makes the service accept any order id. The unknown id then succeeds there, and only its
    // absence from the kept list holds back the update.
    service.onPrefix(Route{"DELETE", QStringLiteral("/v1/order/")}, [](const RecordedRequest&) { return FakeService::json(0, {}); });
    EXPECT_EQ(drive(api->cancelOrder(QStringLiteral("unknown")))["code"], 0);
    EXPECT_EQ(announcements, 2) << "an order that is not kept sends no update";
}

TEST_F(OrderCopyTest, PublicRuleIsFetchedOnceAndFillsThePriceTables) {
    const Json first = drive(api->fetchPublicRule());
    EXPECT_EQ(first["message"], "Rule retrieved");
    // The whole answer is compared, message included, and the request count of one shows that it
    // was not asked for again.
    EXPECT_EQ(drive(api->fetchPublicRule()), first);
    EXPECT_EQ(requestsTo("GET", "/v1/public/rule"), 1u);
    EXPECT_TRUE(api->displayPriceTable().contains("Monthly"));
}

TEST_F(OrderCopyTest, RuleWithAWrongTableFailsAndIsAskedAgain) {
    // Puts a text where a table belongs in the rule the backend serves. The second request below
    // shows that a rule which failed to read is not kept.
    backend->rule()["display_prices"] = "cheap";
    const Json failed = drive(api->fetchPublicRule());
    EXPECT_EQ(failed["code"], 500);
    EXPECT_TRUE(QString::fromStdString(failed["message"].get<std::string>()).startsWith(QStringLiteral("Failed to get rule: ")));
    drive(api->fetchPublicRule());
    EXPECT_EQ(requestsTo("GET", "/v1/public/rule"), 2u);
}

TEST_F(OrderCopyTest, SignedOutOperationsAnswerWithoutRequests) {
    EXPECT_EQ(drive(api->claimBonus(QStringLiteral("welcome_bonus")))["code"], 401);
    EXPECT_EQ(drive(api->submitRating(5))["message"], "Not authenticated");
    EXPECT_EQ(drive(api->fetchOrders())["message"], "Authentication required");
    EXPECT_EQ(drive(api->fetchReferralCode())["code"], 401);
    // Has to be checked before the bonuses are fetched, since that call does make a request.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(drive(api->fetchBonuses())["code"], 0) << "signed out, the public bonuses are asked";
    EXPECT_EQ(requestsTo("POST", "/v1/public/bonus"), 1u);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

class PrefixRouteTest : public DataFixture {};

TEST_F(PrefixRouteTest, ExactRouteWinsThenTheLongestPrefix) {
    // The shorter prefix is registered first, so a lookup that took the first match would answer
    // "/x/y/2" with "short".
    service.onPrefix(Route{"GET", QStringLiteral("/v1/x/")}, [](const RecordedRequest&) { return FakeService::json(0, QStringLiteral("short")); });
    service.onPrefix(Route{"GET", QStringLiteral("/v1/x/y/")}, [](const RecordedRequest&) { return FakeService::json(0, QStringLiteral("long")); });
    service.on(Route{"GET", QStringLiteral("/v1/x/y/exact")}, FakeService::json(0, QStringLiteral("exact")));
    // The paths are given without /v1, which the transport puts in front: "/x/1" is recorded as
    // "/v1/x/1".
    const auto messageOf = [&](const char* path) { return drive(transport->sendJson(QString::fromLatin1(path), QStringLiteral("GET")))->message; };
    EXPECT_EQ(messageOf("/x/1"), QStringLiteral("short"));
    EXPECT_EQ(messageOf("/x/y/2"), QStringLiteral("long"));
    EXPECT_EQ(messageOf("/x/y/exact"), QStringLiteral("exact"));
    EXPECT_EQ(service.requestsTo(Route{"GET", QStringLiteral("/v1/x/1")}).size(), 1u);
}

}  // namespace
}  // namespace qm::test
