/*
 * Runs an ApiService against a fake service and a virtual clock, from restoring a stored sign-in
 * through start-up, session checks and clearing. The fixture seeds the preferences with a cached
 * endpoint; most tests then call initialise(), which puts the token in a secret store and the user
 * in the preferences and hands both to the service. Only after that do they start it or refresh
 * its session. Results are read from three places: the service's own state, the two stores, and
 * the requests the fake service recorded.
 */
#include "app/service/api_service.h"
#include "app/service/secret_store.h"

#include "tests/app/service/memory_secret_store.h"
#include "tests/app/service/service_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Preference keys carry this prefix, whereas the secret store uses the bare name "auth_token".
const QString kPrefix = QStringLiteral("tarbeck.quillmoor.v1.");
const Json kStoredUser = Json::parse(R"({"id":"7","email":"ada@example.test","status":"active"})");

// The service with a healthy cached endpoint "api.alpha.test".
class ApiServiceTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_TRUE(service.serveHostNames({QStringLiteral("api.alpha.test")}));
        ASSERT_TRUE(drive(store->setInt(kPrefix + QStringLiteral("app_open_count"), 30)));
        // The cached endpoint has to be in the preferences before anything starts, or start-up
        // would have no known host to go to first.
        ASSERT_TRUE(drive(store->setString(kPrefix + QStringLiteral("api_endpoint_encoded"), seedOf("alpha"))));
        api = std::make_unique<ApiService>(*transport);
    }
    void TearDown() override {
        // The service was built on the fixture's transport, so it is destroyed before the base
        // class takes anything down.
        api.reset();
        ServiceFixture::TearDown();
    }

    // Stores a sign-in as an earlier run left it, then initialises the service.
    void initialise(std::optional<QString> token, std::optional<Json> user) {
        auto secretStore = std::make_unique<MemorySecretStore>();
        // The raw pointer is taken before ownership moves into the service, so that tests can
        // still look inside the store; it owns nothing.
        secrets = secretStore.get();
        if (token) {
            // A failed ASSERT leaves only this helper, not the calling test, so the service would
            // then stay uninitialised while the test goes on.
            ASSERT_TRUE(drive(secretStore->write(QStringLiteral("auth_token"), *token)));
        }
        if (user) {
            ASSERT_TRUE(drive(store->setString(kPrefix + QStringLiteral("current_user"), QString::fromStdString(user->dump()))));
        }
        drive(api->initializeService(*store, std::move(secretStore)));
    }

    std::unique_ptr<ApiService> api;
    // Null until initialise() has run; a test that opens a secret store of its own leaves it null.
    MemorySecretStore* secrets = nullptr;
};

TEST_F(ApiServiceTest, StartupWithHealthyCachedEndpointSendsOneBootstrapRequest) {
    serveBootstrap(service);
    initialise(QStringLiteral("tok"), kStoredUser);
    EXPECT_TRUE(api->sessionRestored());

    drive(api->ensureStarted());

    // The bootstrap is the only request: neither a separate key check nor a user check goes out
    // beside it.
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests().front().path, QStringLiteral("/v1/bootstrap"));
    EXPECT_EQ(service.requests().front().header("Authorization"), "Bearer tok");
    EXPECT_EQ(api->currentUser()->value("email", ""), "ada@example.test");
    EXPECT_FALSE(transport->isStartupWindowOpen());
    // The token went to the secret store, never into the preferences.
    EXPECT_EQ(secrets->secrets().value(QStringLiteral("auth_token")), QStringLiteral("tok"));
    EXPECT_FALSE(store->contains(kPrefix + QStringLiteral("auth_token")));
    EXPECT_TRUE(store->getInt(kPrefix + QStringLiteral("auth_token_timestamp")).has_value());

    // Within 30 s a start-up is not repeated unless forced.
    clock.advance(10s);
    drive(api->ensureStarted());
    EXPECT_EQ(service.requests().size(), 1u);
    // 10 s and 31 s put the clock 41 s past the first start-up, so the forced one has to ask the
    // service again and the count becomes 2.
    clock.advance(31s);  // the shared answers have expired as well
    drive(api->ensureStarted(true));
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(ApiServiceTest, StartupCalledBeforeTheSecretStoreOpensWaitsForTheStoredSignIn) {
    serveBootstrap(service);
    ASSERT_TRUE(drive(store->setString(kPrefix + QStringLiteral("current_user"), QString::fromStdString(kStoredUser.dump()))));
    // Stays pending until complete() is called below, which holds back the opening of the secret
    // store.
    const Shared<void> opening;
    const auto initializing = Shared<void>::run(api->initializeService(*store, openSecretStoreAfter(opening, []() -> QCoro::Task<std::unique_ptr<SecretStore>> {
        auto held = std::make_unique<MemorySecretStore>();
        auto writing = held->write(QStringLiteral("auth_token"), QStringLiteral("tok"));
        (void)co_await std::move(writing);
        co_return held;
    })));
    // Start-up is set going while the store is still closed; it must wait for the sign-in instead
    // of starting without a token.
    const auto starting = Shared<void>::run(api->ensureStarted());
    // Real time for the event loop, in which a request sent too early would show up.
    QTest::qWait(20);
    EXPECT_TRUE(service.requests().empty()) << "nothing is sent before the stored sign-in is read";
    EXPECT_FALSE(api->sessionRestored());

    opening.complete();
    drive(api->initialized());
    // This second call adds nothing: the count below is still one, and that request carries the
    // token read late.
    drive(api->ensureStarted());
    EXPECT_TRUE(initializing.isDone() && starting.isDone());
    EXPECT_TRUE(api->sessionRestored());
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests().front().header("Authorization"), "Bearer tok");
}

TEST_F(ApiServiceTest, ConcurrentCallersJoinOneStartup) {
    serveBootstrap(service);
    initialise(std::nullopt, std::nullopt);
    // Both calls are made before either is driven, so the second finds the first under way; even
    // with force set it joins that start-up.
    auto first = api->ensureStarted();
    auto second = api->ensureStarted(true);
    drive(std::move(first));
    drive(std::move(second));
    EXPECT_EQ(service.requestsTo(Route{"POST", QStringLiteral("/v1/bootstrap")}).size(), 1u);
}

TEST_F(ApiServiceTest, StartupWithoutEndpointSkipsTheSessionCheck) {
    proxy.refuse(QStringLiteral("*.test"));
    // An empty list of connections, together with the refused hosts, leaves the search without any
    // endpoint.
    network->setConnectivityQuery([]() -> QCoro::Task<std::optional<QList<ConnectionKind>>> { co_return QList<ConnectionKind>{}; });
    initialise(QStringLiteral("tok"), kStoredUser);
    drive(api->ensureStarted());
    EXPECT_TRUE(transport->isEndpointUnavailable());
    // The window closes even though start-up found no endpoint.
    EXPECT_FALSE(transport->isStartupWindowOpen());
    EXPECT_TRUE(service.requests().empty());
}

// One answer to POST /v1/user and what must remain of a restored sign-in after it.
struct CheckCase {
    const char* name;
    Answer userAnswer;
    const char* message;
    qint64 code;
    bool keepsUser;
    // Checked twice: for the token the service holds and for the one in the secret store.
    bool keepsToken;
};

class SessionCheckTest : public ApiServiceTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(SessionCheckTest, AnswersFromTheServiceOrTheRestoredUser) {
    const auto& c = GetParam();
    serveKeyCheck(service, QStringLiteral("api.alpha.test"));
    service.on(Route{"POST", QStringLiteral("/v1/user")}, c.userAnswer);
    initialise(QStringLiteral("tok"), kStoredUser);
    // The endpoint is settled first, so that the outcome of the check rests on the /user answer.
    drive(transport->initialize());
    const Json answer = drive(api->refreshSession(false));
    EXPECT_EQ(answer["message"], c.message);
    EXPECT_EQ(answer["code"], c.code);
    EXPECT_EQ(api->currentUser().has_value(), c.keepsUser);
    EXPECT_EQ(api->token().has_value(), c.keepsToken);
    EXPECT_EQ(secrets->secrets().contains(QStringLiteral("auth_token")), c.keepsToken);
}

// Every case expects code 0, even the failures, so the message tells which way was taken. The 500
// and 401 are codes inside the answer's body. A server error or a user that can't be read (the
// email is the number 5) keeps the restored user; only the 401 forgets it, and even then the token
// stays.
INSTANTIATE_TEST_SUITE_P(Answers, SessionCheckTest,
    testing::Values(
        CheckCase{"valid", FakeService::json(0, {}, Json{{"id", 7}, {"email", "ada@example.test"}, {"config", "secret-engine-config"}}),
                  "Authentication valid", 0, true, true},
        CheckCase{"server_error_keeps_restored", FakeService::json(500, QStringLiteral("boom")), "Using cached authentication", 0, true, true},
        CheckCase{"unauthorised_forgets_user", FakeService::json(401, QStringLiteral("Unauthorized")), "Not authenticated", 0, false, true},
        CheckCase{"unreadable_user", FakeService::json(0, {}, Json{{"id", 7}, {"email", 5}}), "Using cached authentication", 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiServiceTest, VerifiedUserIsStoredWithoutForeignKeys) {
    serveKeyCheck(service, QStringLiteral("api.alpha.test"));
    service.on(Route{"POST", QStringLiteral("/v1/user")},
               FakeService::json(0, {}, Json{{"id", 7}, {"email", "ada@example.test"}, {"config", "secret-engine-config"},
                                             {"device", {{"id", 42}, {"name", "box"}}}}));
    initialise(QStringLiteral("tok"), std::nullopt);
    EXPECT_FALSE(api->sessionRestored()) << "a token without a user is not restored";
    drive(transport->initialize());
    drive(api->refreshSession(false));
    const auto stored = store->getString(kPrefix + QStringLiteral("current_user"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains(QLatin1String("secret-engine-config")));
    // The nested device id arrives as the number 42 and is held, and stored, as the text "42".
    EXPECT_EQ(api->deviceId(), QStringLiteral("42"));
    EXPECT_EQ(store->getString(kPrefix + QStringLiteral("current_device_id")), QStringLiteral("42"));
}

TEST_F(ApiServiceTest, NoTokenAnswersFromTheStoredUser) {
    initialise(std::nullopt, kStoredUser);
    const Json answer = drive(api->refreshSession(false));
    EXPECT_EQ(answer["message"], "User data cached but not authenticated");
    EXPECT_EQ(answer["data"]["authenticated"], false);
    EXPECT_TRUE(service.requests().empty());

    // With a sign-in in progress the answer changes, although the stored user is still there.
    api->setAuthInFlight(1);
    EXPECT_EQ(drive(api->refreshSession(false))["message"], "Auth flow in progress");
}

TEST_F(ApiServiceTest, ClearingRemovesEveryStoredSessionKey) {
    initialise(QStringLiteral("tok"), kStoredUser);
    // These keys are not written by initialise(), so they are added here to give the clearing
    // something to remove.
    for (const char* key : {"current_device_id", "user_devices", "user_bonus_status"}) {
        ASSERT_TRUE(drive(store->setString(kPrefix + QLatin1String(key), QStringLiteral("{}"))));
    }
    ASSERT_TRUE(drive(store->setInt(kPrefix + QStringLiteral("auth_token_timestamp"), 1)));
    drive(api->clearStoredSession());
    for (const char* key : {"current_user", "current_device_id", "user_devices", "user_bonus_status", "auth_token_timestamp"}) {
        EXPECT_FALSE(store->contains(kPrefix + QLatin1String(key))) << key;
    }
    EXPECT_TRUE(secrets->secrets().isEmpty());
    EXPECT_FALSE(api->bonusStatus());
    EXPECT_EQ(api->token(), QStringLiteral("tok")) << "the held session is the caller's to drop";
}

TEST_F(ApiServiceTest, MarksThisComputersDevice) {
    initialise(std::nullopt, std::nullopt);
    // One id is a number and the other a text; the number 42 must still match the device id "42",
    // and the other device gets an explicit false.
    api->setDevices({Json{{"id", 42}, {"name", "a"}}, Json{{"id", "43"}}});
    api->setDeviceId(QStringLiteral("42"));
    api->markCurrentDevice();
    EXPECT_EQ(api->devices()[0]["is_current"], true);
    EXPECT_EQ(api->devices()[1]["is_current"], false);
    EXPECT_EQ(api->devices()[0]["name"], "a");
}

}  // namespace
}  // namespace qm::test
