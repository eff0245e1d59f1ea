/*
 * Sends requests through the transport to a fake HTTP service and checks what leaves and what
 * comes back: headers, error codes, redirects, time-outs and retries, reads shared during
 * start-up, the bootstrap, and the closing of a pooled client. The base fixture fixes one endpoint
 * and initialises the transport, so a test registers its routes first and then sends. Time limits
 * and the life of shared answers run on a virtual clock that tests move by hand, while the fake
 * service's delays pass in real time.
 */
#include "tests/app/service/service_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class TransportTest : public ServiceFixture {
protected:
    DiscoverySettings settings() const override {
        auto s = ServiceFixture::settings();
        // Given without a path: the transport adds /v1 itself, as the routes below show.
        s.fixedEndpoint = QStringLiteral("https://api.main.test");
        return s;
    }
    void SetUp() override {
        ServiceFixture::SetUp();
        // The host has to be served before initialize() runs, since that may already need it.
        ASSERT_TRUE(service.serveHostNames({QStringLiteral("api.main.test")}));
        drive(transport->initialize());
    }

    // Takes the path without /v1, so "/member" reaches the route "/v1/member". A missing result is
    // recorded as a failure and replaced by an empty response, so the test goes on without reading
    // an empty optional.
    ApiResponse<Json> call(QString path, QString method = QStringLiteral("GET"), RequestOptions options = {}) {
        auto response = drive(transport->sendJson(std::move(path), std::move(method), std::move(options)));
        EXPECT_TRUE(response.has_value());
        return response ? *response : ApiResponse<Json>{};
    }

    // Leaves the route's host unset; a test that needs a certain host builds its Route in full.
    static Route route(const char* method, const char* path) { return Route{method, QStringLiteral("/v1") + QLatin1String(path)}; }
};

TEST_F(TransportTest, SendsHeadersInOrder) {
    service.on(route("GET", "/member"), FakeService::json(0, QStringLiteral("ok")));
    transport->setAuthToken(QStringLiteral("tok"));
    transport->setRoomId(QStringLiteral("cm9vbS1pZGVudGlmaWVyLWZvci10ZXN0cy0zMi1ieXRlcw=="));
    transport->setRouteModeGlobal(true);
    RequestOptions options;
    options.requiresAuth = true;
    options.extraHeaders = {{"X-Extra", "1"}};
    // The method is given in lower case and still reaches the GET route, so the transport has to
    // normalise it.
    EXPECT_EQ(call(QStringLiteral("/member"), QStringLiteral("get"), options).message, QStringLiteral("ok"));

    const auto& request = service.requests().back();
    QList<QByteArray> ours;
    // Keeps only the headers named here, in the order they were sent, so that whatever the HTTP
    // client adds of its own does not disturb the comparison.
    for (const auto& [name, value] : request.headers) {
        if (QList<QByteArray>{"Content-Type", "Accept", "X-Extra", "Authorization", "X-Room-Id", "X-Platform", "X-Route-Mode"}.contains(name))
            ours << name + ": " + value;
    }
    EXPECT_EQ(ours, (QList<QByteArray>{"Content-Type: application/json", "Accept: application/json", "X-Extra: 1", "Authorization: Bearer tok",
                                       "X-Room-Id: cm9vbS1pZGVudGlmaWVyLWZvci10ZXN0cy0zMi1ieXRlcw==", "X-Platform: macos",
                                       "X-Route-Mode: global"}));

    transport->setRouteModeGlobal(false);
    // The token is still set, but this call does not ask for authorisation, so no Authorization
    // header may go out.
    call(QStringLiteral("/member"));
    EXPECT_TRUE(service.requests().back().header("Authorization").isEmpty());
    EXPECT_EQ(service.requests().back().header("X-Route-Mode"), "smart");
}

// One raw answer of the service and the code and message the caller must get for it.
struct CodeCase {
    const char* name;
    Answer answer;
    qint64 code;
    const char* message;  // a prefix of the expected message
};

class TransportCodeTest : public TransportTest, public testing::WithParamInterface<CodeCase> {};

TEST_P(TransportCodeTest, TurnsEveryAnswerIntoAnApiResponse) {
    const auto& c = GetParam();
    service.on(route("GET", "/public/server"), c.answer);
    RequestOptions options;
    // With retries off, a single answer decides the result.
    options.allowRetry = false;
    const auto response = call(QStringLiteral("/public/server"), QStringLiteral("GET"), options);
    EXPECT_EQ(response.code, c.code);
    // Only the start is compared, because "Unexpected error: " is followed by a detail that
    // varies.
    EXPECT_TRUE(response.message.startsWith(QString::fromUtf8(c.message))) << response.message.toStdString();
}

// Lends its header list to the bad_bytes case.
const Answer kJsonType{.headers = {{"Content-Type", "application/json"}}};
// A readable envelope wins over the HTTP status: the 404 with code 3 answers 3. A body that can't
// be read as JSON gives 500 "Invalid response format from server"; JSON of the wrong shape, such
// as an array or a code given as text, gives 500 "Unexpected error: ". A stray high byte is
// refused under application/json, but under text/plain the byte e9 is read as Latin-1 and comes
// out as the UTF-8 pair c3 a9.
INSTANTIATE_TEST_SUITE_P(Codes, TransportCodeTest,
    testing::Values(
        CodeCase{"envelope", FakeService::json(7, QStringLiteral("Nope")), 7, "Nope"},
        CodeCase{"envelope_on_404", FakeService::json(3, QStringLiteral("gone")).withStatus(404), 3, "gone"},
        CodeCase{"bad_bytes", Answer{.body = "{\"message\":\"\xff\"}", .headers = kJsonType.headers}, 500, "Invalid response format from server"},
        CodeCase{"html_502", Answer{.status = 502, .body = "<html>Bad gateway</html>", .headers = {{"Content-Type", "text/html"}}}, 500,
                 "Invalid response format from server"},
        CodeCase{"json_array", Answer{.body = "[1,2]"}, 500, "Unexpected error: "},
        CodeCase{"code_as_text", Answer{.body = R"({"code":"0"})"}, 500, "Unexpected error: "},
        CodeCase{"rate_limited", FakeService::json(429, QStringLiteral("Too many")).withStatus(429), 429, "Too many"},
        // Copying such a tree once exhausted the stack.
        CodeCase{"deeply_nested", Answer{.body = "{\"code\":0,\"data\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}"},
                 500, "Invalid response format from server"},
        CodeCase{"latin1_text", Answer{.body = "{\"code\":0,\"message\":\"caf\xe9\"}", .headers = {{"Content-Type", "text/plain"}}}, 0,
                 "caf\xc3\xa9"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RedirectCase {
    const char* name;
    const char* method;
    const char* path;
    int status;
};

class TransportRedirectTest : public TransportTest, public testing::WithParamInterface<RedirectCase> {};

// A redirect once carried the token, the room id and a payment body to the host it named, and
// that host's answer was taken as the service's.
TEST_P(TransportRedirectTest, SendsNothingToTheHostARedirectNames) {
    const auto& c = GetParam();
    const QString elsewhere = QStringLiteral("https://elsewhere.test/v1") + QLatin1String(c.path);
    service.on(route(c.method, c.path), Answer{.status = c.status, .headers = {{"Location", elsewhere.toUtf8()}}});
    // Gives the other host an answer to find, so that a followed redirect would come back as a
    // success with the message "taken".
    service.on(Route{c.method, QStringLiteral("/v1") + QLatin1String(c.path), QStringLiteral("elsewhere.test")},
               FakeService::json(0, QStringLiteral("taken")));
    transport->setAuthToken(QStringLiteral("tok"));
    transport->setRoomId(QStringLiteral("cm9vbS1pZGVudGlmaWVyLWZvci10ZXN0cy0zMi1ieXRlcw=="));
    RequestOptions options;
    options.requiresAuth = true;
    // The token, the room id and this body are what must not travel to the other host.
    options.body = Json{{"order_id", 12}, {"method", "card"}};

    const auto response = call(QString::fromLatin1(c.path), QString::fromLatin1(c.method), options);
    EXPECT_EQ(response.code, 500);
    EXPECT_TRUE(response.message.startsWith(QStringLiteral("Unexpected error: "))) << response.message.toStdString();
    // Retries are left at their default here, so a count of one also shows that a redirect is not
    // tried again.
    EXPECT_EQ(service.requests().size(), 1u) << "the request went again, or on to the other host";
    for (const auto& request : service.requests()) EXPECT_NE(request.host, QStringLiteral("elsewhere.test"));
}

// HTTP lets a client turn a 302 into a GET, but 307 and 308 keep the method and the body, so those
// two are tried with a payment.
INSTANTIATE_TEST_SUITE_P(Redirects, TransportRedirectTest,
    testing::Values(RedirectCase{"found_on_member", "GET", "/member", 302},
                    RedirectCase{"temporary_on_payment", "POST", "/payment", 307},
                    RedirectCase{"permanent_on_payment", "POST", "/payment", 308}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, AnswersWithoutTokenOrHostAtOnce) {
    int unauthorised = 0;
    transport->setOnUnauthorized([&] { ++unauthorised; });
    RequestOptions options;
    options.requiresAuth = true;
    // No token is set, so the call is answered with 401 locally and the callback runs, without a
    // request being sent.
    const auto response = call(QStringLiteral("/member"), QStringLiteral("GET"), options);
    EXPECT_EQ(response.code, 401);
    EXPECT_EQ(response.message, QStringLiteral("Authentication required"));
    EXPECT_EQ(unauthorised, 1);
    // A background call gets the same local refusal but must not raise the callback, so the count
    // stays at 1.
    options.background = true;
    call(QStringLiteral("/member"), QStringLiteral("GET"), options);
    EXPECT_EQ(unauthorised, 1);
    EXPECT_TRUE(service.requests().empty());

    // An unknown method comes back as an ordinary error response that the caller can read, not as
    // an exception.
    const auto unsupported = call(QStringLiteral("/member"), QStringLiteral("PATCH"));
    EXPECT_EQ(unsupported.message, QStringLiteral("Unexpected error: Unsupported HTTP method: PATCH"));
}

// Neither call asks for authorisation, so both are really sent and the 401 comes from the
// service's envelope. The same answer runs the callback for POST /member and leaves it alone for
// GET /member.
TEST_F(TransportTest, UnauthorisedCallbackOnlyForPostMember) {
    int unauthorised = 0;
    transport->setOnUnauthorized([&] { ++unauthorised; });
    service.on(route("POST", "/member"), FakeService::json(401, QStringLiteral("expired")));
    service.on(route("GET", "/member"), FakeService::json(401, QStringLiteral("expired")));
    call(QStringLiteral("/member"));
    EXPECT_EQ(unauthorised, 0);
    call(QStringLiteral("/member"), QStringLiteral("POST"));
    EXPECT_EQ(unauthorised, 1);
}

TEST_F(TransportTest, ConnectionRefusedIsANetworkErrorAndRecorded) {
    proxy.refuse(QStringLiteral("api.main.test"));
    RequestOptions options;
    // A refused connection is tried again, so the retries are limited to one to keep the test
    // short.
    options.maxRetries = 1;
    const auto response = call(QStringLiteral("/public/server"), QStringLiteral("GET"), options);
    // A failure to connect has the code -1, which sets it apart from the 408 of a time-out and the
    // 500 of an unreadable answer.
    EXPECT_EQ(response.code, -1);
    EXPECT_TRUE(response.message.startsWith(QStringLiteral("Network error: "))) << response.message.toStdString();
    ASSERT_TRUE(network->lastFailure());
    EXPECT_EQ(network->lastFailure()->reason, DiscoveryFailureReason::noNetwork);
}

// Steps a call whose every attempt goes unanswered; answers the virtual time it took.
class TimeoutTest : public TransportTest {
protected:
    struct Outcome {
        ApiResponse<Json> response;
        Millis elapsed;
        // Counts everything the fake service received, so it equals the number of attempts only as
        // long as SetUp sends nothing itself.
        std::size_t arrivals;
    };

    // Registers an answer that comes an hour late, starts the call and then plays the clock by
    // hand. For each attempt it waits for the request to arrive, moves the clock past the time
    // limit, and then past the back-off, which grows by 2 s each time: 2 s, 4 s, 6 s. The attempt
    // limit passed in must match the one the transport uses for this kind of call.
    Outcome runUnanswered(const char* method, const char* path, RequestOptions options, int expectedAttempts, Millis attemptLimit) {
        service.on(route(method, path), FakeService::json(0, {}).after(1h));
        const Millis start = clock.monotonic();
        bool done = false;
        ApiResponse<Json> response;
        // The lambda captures nothing, because the closure is a temporary that is gone while the
        // coroutine still runs. Its value parameters live in the coroutine's frame; the two
        // references point at locals of this function, which waits for the end before it returns.
        auto runner = [](ApiTransport& t, QString m, QString p, RequestOptions o, bool& finished, ApiResponse<Json>& out) -> QCoro::Task<> {
            auto r = co_await t.sendJson(p, m, o);
            if (r) out = *r;
            finished = true;
        }(*transport, QString::fromLatin1(method), QString::fromLatin1(path), options, done, response);
        // Stops as soon as the call has finished, so a call that gives up early does not wait for
        // attempts that never come.
        for (int attempt = 0; attempt < expectedAttempts && !done; ++attempt) {
            // The request must have arrived before the clock moves; otherwise the time could pass
            // before the attempt's own limit has started.
            waitForRequests(std::size_t(attempt + 1));
            clock.advance(attemptLimit);
            // Lets the event loop deliver the time-out before the clock moves on for the back-off.
            QTest::qWait(5);
            clock.advance(Millis((attempt + 1) * 2000));  // the back-off before the next attempt
        }
        // At most half a second of real time for the call to finish.
        for (int i = 0; i < 100 && !done; ++i) QTest::qWait(5);
        EXPECT_TRUE(done);
        // Extra real time in which a surplus attempt would still arrive and be counted.
        QTest::qWait(50);
        return {response, clock.monotonic() - start, service.requests().size()};
    }
};

TEST_F(TimeoutTest, RetriesWithBackOffThenAnswers408) {
    // By default a read makes four attempts, the first and three retries, of 30 s each.
    const auto outcome = runUnanswered("GET", "/public/server", {}, 4, 30s);
    EXPECT_EQ(outcome.response.code, 408);
    EXPECT_EQ(outcome.response.message, QStringLiteral("Request timeout"));
    EXPECT_EQ(outcome.arrivals, 4u);
    ASSERT_TRUE(network->lastFailure());
    // The number of attempts goes into the recorded failure only; the response just says "Request
    // timeout".
    EXPECT_EQ(network->lastFailure()->detail, QStringLiteral("Request timeout after 4 attempts"));
}

TEST_F(TimeoutTest, QuickReadGetsOneRetry) {
    RequestOptions options;
    options.quick = true;
    // A quick read has a shorter limit, 8 s, and two attempts in all.
    const auto outcome = runUnanswered("GET", "/member", options, 2, 8s);
    EXPECT_EQ(outcome.response.code, 408);
    EXPECT_EQ(outcome.arrivals, 2u);
    EXPECT_EQ(network->lastFailure()->detail, QStringLiteral("Request timeout after 2 attempts"));
}

TEST_F(TimeoutTest, NonIdempotentWriteIsNotRepeatedAfterATimeout) {
    RequestOptions options;
    options.body = Json{{"plan", 1}};
    options.idempotent = Idempotent::No;
    // Room for four attempts is offered, but the call ends after the first. A time-out does not
    // tell whether the service took the order, so sending it again could place it twice.
    const auto outcome = runUnanswered("POST", "/order", options, 4, 30s);
    EXPECT_EQ(outcome.response.code, 408);
    EXPECT_EQ(outcome.arrivals, 1u) << "the order was sent more than once";
}

TEST_F(TransportTest, ReadsInTheStartupWindowShareOneRequest) {
    service.on(route("GET", "/member"), FakeService::json(0, QStringLiteral("m")).after(50ms));
    transport->setAuthToken(QStringLiteral("a"));
    // Opens the window and lets waiting reads go ahead, so the two calls below are sent while
    // sharing is still in force.
    transport->beginStartup();
    transport->releaseStartupWaiters();
    RequestOptions options;
    options.requiresAuth = true;
    auto first = transport->sendJson(QStringLiteral("/member"), QStringLiteral("GET"), options);
    // Sent before the first is driven, and the answer takes 50 ms, so this call finds the same
    // read in flight and joins it.
    auto second = transport->sendJson(QStringLiteral("/member"), QStringLiteral("GET"), options);
    EXPECT_EQ(drive(std::move(first))->message, QStringLiteral("m"));
    EXPECT_EQ(drive(std::move(second))->message, QStringLiteral("m"));
    EXPECT_EQ(service.requestsTo(route("GET", "/member")).size(), 1u);

    // A new user never gets the previous user's answer; a public answer stays.
    service.on(route("GET", "/public/server"), FakeService::json(0, QStringLiteral("s")));
    call(QStringLiteral("/public/server"));
    transport->setAuthToken(QStringLiteral("b"));
    // Shared answers are looked up by method and path without /v1. The change of token drops the
    // answer that needed a sign-in and leaves the public one.
    EXPECT_EQ(transport->lookupShared(QStringLiteral("GET /member")), nullptr);
    EXPECT_NE(transport->lookupShared(QStringLiteral("GET /public/server")), nullptr);
    // Even a public answer is shared for a limited time, and 31 s is past it.
    clock.advance(31s);
    EXPECT_EQ(transport->lookupShared(QStringLiteral("GET /public/server")), nullptr);

    // A write closes the window: later reads register nothing.
    service.on(route("POST", "/auth/login"), FakeService::json(0, {}));
    RequestOptions login;
    login.body = Json{{"email", "a@b.test"}};
    call(QStringLiteral("/auth/login"), QStringLiteral("POST"), login);
    EXPECT_FALSE(transport->isStartupWindowOpen());
}

TEST_F(TransportTest, BootstrapFillsSectionsAndProvesTheEndpoint) {
    serveBootstrap(service);
    transport->setAuthToken(QStringLiteral("a"));
    const auto result = drive(transport->prefetchBootstrap(true));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    const auto asked = service.requests().front().json();
    // The array is compared in order, so moving a section in the request fails here.
    EXPECT_EQ(asked, Json::parse(R"({"sections":["ed25519_pub","user","member","bonus","notices_unread","product","server"],"product":{}})"));
    // Taken before the read, so that the comparison below shows whether the read added a request.
    const std::size_t sent = service.requests().size();
    const auto member = call(QStringLiteral("/member"));
    EXPECT_EQ(member.data->value("plan", ""), "monthly");
    EXPECT_EQ(service.requests().size(), sent) << "a bootstrapped read went to the network";
    // A section once stayed after its read: the server list was held twice.
    EXPECT_EQ(transport->lookupShared(QStringLiteral("GET /member")), nullptr) << "a used section was kept";
    EXPECT_NE(transport->lookupShared(QStringLiteral("GET /public/server")), nullptr) << "an unread section waits for its read";
}

TEST_F(TransportTest, BootstrapWithoutTokenAsksPublicSectionsOnly) {
    serveBootstrap(service);
    ASSERT_TRUE(drive(transport->prefetchBootstrap(false))->ok);
    // With no token and false passed, only two of the seven sections are asked for.
    EXPECT_EQ(service.requests().front().json()["sections"], Json::parse(R"(["product","server"])"));
}

TEST_F(TransportTest, MissingBootstrapRouteIsRememberedForADay) {
    // The route is missing both by HTTP status and by envelope code; the single reads registered
    // next are what the warm-up falls back to.
    service.on(route("POST", "/bootstrap"), FakeService::json(404, QStringLiteral("no")).withStatus(404));
    service.on(route("POST", "/public/product"), FakeService::json(0, {}));
    service.on(route("GET", "/public/server"), FakeService::json(0, {}));
    serveKeyCheck(service);
    // A missing bootstrap route does not fail the warm-up, because the single reads and the key
    // check do its work.
    ASSERT_TRUE(drive(transport->prefetchBootstrap(true))->ok);
    // Lets work still running behind the result finish before the memory and the counts are
    // checked.
    drain();
    EXPECT_TRUE(network->isBootstrapUnsupported(QStringLiteral("https://api.main.test/v1")));

    const std::size_t before = service.requestsTo(route("POST", "/bootstrap")).size();
    clock.advance(31s);  // the first warm-up's answers are no longer shared
    ASSERT_TRUE(drive(transport->prefetchBootstrap(false))->ok);
    drain();
    EXPECT_EQ(service.requestsTo(route("POST", "/bootstrap")).size(), before);
    // At least one read from each of the two warm-ups.
    EXPECT_GE(service.requestsTo(route("GET", "/public/server")).size(), 2u) << "the reads were not warmed up instead";

    // A memory that ends implausibly far ahead is dropped.
    ASSERT_TRUE(drive(store->setString(QStringLiteral("tarbeck.quillmoor.v1.bootstrap_unsupported"),
                           QStringLiteral(R"({"https://api.main.test/v1":%1})").arg(clock.nowUtcMs() + 3 * kDayMs))));
    // The stored value is the time in UTC milliseconds at which the memory ends, here three days
    // ahead. The query gave true earlier in this test, so it has to follow the changed preference
    // and not an older copy.
    EXPECT_FALSE(network->isBootstrapUnsupported(QStringLiteral("https://api.main.test/v1")));
}

TEST_F(TransportTest, FailedProbeKeepsNothing) {
    // The bootstrap succeeds but brings no sections, and the key route below gives a text that is
    // no key, so nothing proves the endpoint.
    service.on(route("POST", "/bootstrap"), FakeService::json(0, {}, Json{{"sections", Json::object()}}));
    service.on(route("GET", "/ed25519.pub"), FakeService::json(0, QStringLiteral("not the service")));
    service.on(route("POST", "/public/product"), FakeService::json(0, {}));
    service.on(route("GET", "/public/server"), FakeService::json(0, {}));
    EXPECT_FALSE(drive(transport->prefetchBootstrap(true))->ok);
    // The server list did have an answer to give, but from an unproven endpoint none may be left
    // for later reads.
    EXPECT_EQ(transport->lookupShared(QStringLiteral("GET /public/server")), nullptr);
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

TEST_F(TransportTest, DroppedClientFinishesItsExchangesBeforeClosing) {
    service.on(Route{"GET", QStringLiteral("/v1/public/server")}, FakeService::json(0, {}));
    // The delay keeps the second exchange running well after the first has ended, which separates
    // "one is finished" from "all are finished".
    service.on(Route{"GET", QStringLiteral("/v1/member")}, FakeService::json(0, {}).after(std::chrono::milliseconds(400)));
    const auto client = PooledHttpClient::pooledClient();
    const auto request = [](const char* path) {
        HttpRequest r;
        r.url = QUrl(QStringLiteral("https://api.main.test/v1") + QLatin1String(path));
        return r;
    };
    auto first = client->send(request("/public/server"), std::chrono::seconds(10));
    auto second = client->send(request("/member"), std::chrono::seconds(10));
    // Takes the client out of the pool at once, but it may close only when its last exchange has
    // ended; the checks below follow that step by step.
    PooledHttpClient::dropPooledClient(client.get());
    EXPECT_FALSE(client->isClosed());
    // Virtual time stands nearly still: only the real delay of the second answer counts.
    EXPECT_TRUE(drive(std::move(first), Millis(1)).answer.has_value());
    EXPECT_FALSE(client->isClosed()) << "closed while an exchange was still running";
    EXPECT_TRUE(drive(std::move(second), Millis(1)).answer.has_value());
    EXPECT_TRUE(client->isClosed());

    // The pool makes a new client on the next request for one, even though this test still holds
    // the old one.
    const auto fresh = PooledHttpClient::pooledClient();
    EXPECT_NE(fresh, client);
    PooledHttpClient::dropPooledClient(client.get());  // already replaced: nothing happens
    EXPECT_EQ(PooledHttpClient::pooledClient(), fresh);
    // Without an argument the current client is dropped, and with no exchange to wait for it
    // closes immediately.
    PooledHttpClient::dropPooledClient();
    EXPECT_TRUE(fresh->isClosed()) << "an idle client closes at once";
}

}  // namespace
}  // namespace qm::test
