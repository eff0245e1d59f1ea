/*
 * Exercises the fake service end to end: a TestClient sends real HTTPS requests to it, and the
 * tests compare the client's outcome with what the service recorded. Most of the tests build on
 * FakeServiceFixture, so a request without a route fails them at the end. The parameterized tests
 * run one script against several requests in a row. The timed ones install a virtual clock and
 * step it, so that limits and delays of many seconds pass at once.
 */
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_client.h"

#include "common/clock.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAreArray;
using testing::HasSubstr;

// The base already ends in "/v1", so "/user" here reaches the route scripted as "/v1/user".
QUrl urlOf(const FakeService& service, const QString& path) {
    return QUrl(service.baseUrl().toString() + path);
}

using KnownRoute = FakeServiceFixture;

TEST_F(KnownRoute, AnswersOverTlsAndRecordsTheRequest) {
    service.on({"POST", "/v1/user"}, FakeService::json(0, "ok", {{"id", 7}}));
    TestClient client;

    // The query is no part of the route lookup, so "?lang=de" still reaches the route and is
    // checked separately below.
    const auto outcome = client.send("POST", urlOf(service, "/user?lang=de"), R"({"token":"t"})");

    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, R"({"code":0,"message":"ok","data":{"id":7}})");
    ASSERT_EQ(service.requests().size(), 1u);
    const auto& request = service.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/user");
    EXPECT_EQ(request.query.queryItemValue("lang"), "de");
    EXPECT_EQ(request.host, "127.0.0.1");
    // TestClient sends this header as "X-Platform"; the lower-case name checks that letter case is
    // ignored.
    EXPECT_EQ(request.header("x-platform"), "macos");
    EXPECT_EQ(request.json()["token"], "t");
    EXPECT_EQ(service.requestsTo({"POST", "/v1/user"}).size(), 1u);
}

TEST_F(KnownRoute, IsNotReachedWithoutTheTestCa) {
    service.on({"GET", "/v1/ed25519.pub"}, FakeService::json(0, "ok"));
    TestClient client(TestClient::Trust::SystemOnly);

    EXPECT_EQ(client.get(urlOf(service, "/ed25519.pub")).error, QNetworkReply::SslHandshakeFailedError);
    // The handshake fails before any HTTP is sent, so there is nothing to record.
    EXPECT_TRUE(service.requests().empty());
}

// Uses a service of its own instead of the fixture, whose TearDown() would report the deliberate
// unknown request and fail this test.
TEST(UnknownRoute, IsAnswered404AndFailsTheTest) {
    FakeService service;
    service.on({"GET", "/v1/known"}, FakeService::json(0, "ok"));
    TestClient client;

    // The path is scripted, but for GET only, so the method alone makes this request unknown.
    const auto outcome = client.send("DELETE", urlOf(service, "/known"));

    EXPECT_EQ(outcome.status, 404);
    ASSERT_EQ(service.unexpectedRequests().size(), 1u);
    EXPECT_EQ(service.unexpectedRequests().front().method, "DELETE");
    testing::TestPartResultArray failures;
    {
        // Catches the failure that expectOnlyKnownRequests() adds. The inner scope ends before the
        // checks below, so their own failures reach the normal reporter.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        expectOnlyKnownRequests(service);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), HasSubstr("DELETE /v1/known"));
}

// One script, several requests in a row, and what each of them saw: a status or "closed".
struct ScriptCase {
    const char* name;
    // Builds the handler inside the running test, so a script that counts its requests starts
    // afresh there.
    std::function<Handler()> script;
    int requests;
    std::vector<std::string> expected;
};

std::string seen(const TestClient::Outcome& outcome) {
    // Status 0 means that no HTTP answer came, and only then does the network error tell what
    // happened.
    if (outcome.status != 0) return std::to_string(outcome.status);
    return outcome.error == QNetworkReply::RemoteHostClosedError ? "closed" : "error " + std::to_string(outcome.error);
}

// Four requests to the three-step sequence show that its last answer repeats: 500, 401, 200, 200.
// The limit of two per minute lets two requests through and answers the next two with 429.
const ScriptCase kScripts[] = {
    {"Status", [] { return Handler([](const RecordedRequest&) { return FakeService::json(5, "down").withStatus(503); }); },
     2, {"503", "503"}},
    {"Sequence",
     [] {
         return inSequence({FakeService::json(1, "busy").withStatus(500), FakeService::json(401, "who").withStatus(401),
                            FakeService::json(0, "ok")});
     },
     4, {"500", "401", "200", "200"}},
    {"RateLimit", [] { return rateLimited(2, 1min, FakeService::json(0, "ok")); }, 4, {"200", "200", "429", "429"}},
    {"Dropped", [] { return Handler([](const RecordedRequest&) { return Answer::dropped(); }); }, 1, {"closed"}},
};

class ScriptedRoute : public FakeServiceFixture, public testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptedRoute, AnswersEachRequestAsScripted) {
    service.on({"GET", "/v1/notices"}, GetParam().script());
    TestClient client;

    std::vector<std::string> outcomes;
    for (int i = 0; i < GetParam().requests; ++i) outcomes.push_back(seen(client.get(urlOf(service, "/notices"))));

    EXPECT_THAT(outcomes, ElementsAreArray(GetParam().expected));
}

// The name becomes part of the test's name, so each one must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptedRoute, testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// Delays and rate-limit windows follow the project's clock, so these tests step it.
class ScriptedInTime : public FakeServiceFixture {
protected:
    ScriptedInTime() { Clock::setInstance(&clock); }
    // Runs before the members are destroyed, so the global clock pointer is withdrawn while
    // `clock` still exists.
    ~ScriptedInTime() override { Clock::setInstance(nullptr); }

    VirtualClock clock;
    TestClient client;
};

TEST_F(ScriptedInTime, RateLimitServesAgainOnceTheWindowHasPassed) {
    service.on({"GET", "/v1/bonus"}, rateLimited(1, 10s, FakeService::json(0, "ok")));

    EXPECT_EQ(client.get(urlOf(service, "/bonus")).status, 200);
    // One millisecond short of the 10 s window the request is still refused. The step to exactly
    // 10000 ms opens it again, so the refused request did not extend the window.
    clock.advance(9999ms);
    const auto limited = client.get(urlOf(service, "/bonus"));
    EXPECT_EQ(limited.status, 429);
    EXPECT_THAT(limited.body.toStdString(), HasSubstr("Rate limit"));
    clock.advance(1ms);
    EXPECT_EQ(client.get(urlOf(service, "/bonus")).status, 200);
}

TEST_F(ScriptedInTime, DelayedAnswerComesWhenTheClockReachesIt) {
    service.on({"GET", "/v1/member"}, FakeService::json(0, "ok").after(30s));
    QSignalSpy received(&service, &FakeService::requestReceived);

    // send() would block here and leave no chance to step the clock. The one-minute timeout runs
    // in real time, unlike the scripted 30 s.
    QNetworkReply* reply = client.start("GET", urlOf(service, "/member"), {}, 1min);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The delay counts from the moment the service handles the request, so the clock may move only
    // after that.
    ASSERT_TRUE(received.wait());
    clock.advance(29999ms);
    // These 100 ms are real time, in which an answer sent too early would show up.
    EXPECT_FALSE(finished.wait(100));
    clock.advance(1ms);
    ASSERT_TRUE(finished.wait());

    EXPECT_EQ(TestClient::outcomeOf(*reply).status, 200);
}

}  // namespace
}  // namespace qm::test
