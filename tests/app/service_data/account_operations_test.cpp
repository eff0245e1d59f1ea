/*
 * Drives the account calls of the service client against a fake backend, from sign-in and
 * registration through devices and sign-out to account deletion and the signed-in data load. Tests
 * seed the backend or override a route, run a call to its end with drive, then check the answer's
 * code and message together with what the call left in the token, the secrets, the store and the
 * recorded requests. An override on service takes the place of the backend's own answer for that
 * route, so it has to be set before the call that meets it. Cases that depend on the age of data
 * move clock by hand.
 */
#include "tests/app/service_data/data_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class AccountTest : public DataFixture {};

TEST_F(AccountTest, SignInKeepsTheWholeProfileAndStoresTheSession) {
    auto& account = backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    // addAccount hands back a reference to the backend's own record, so a balance set here
    // afterwards shows up in the profile announced below.
    account.balance = 1234;
    std::optional<Json> announced;
    api->addUserListener([&](const std::optional<Json>& user) { announced = user; });

    // The address is typed with spaces around it; the request body checked below holds it trimmed.
    const Json answer = drive(api->login(QStringLiteral("  ada@example.test "), QStringLiteral("secret")));
    ASSERT_EQ(answer["code"], 0) << answer.dump();
    EXPECT_EQ(answer["message"], "Login successful");

    const Json body = service.requestsTo(Route{"POST", QStringLiteral("/v1/auth/login")}).front().json();
    // Json is ordered_json, whose objects compare as sequences, so the order of the keys counts
    // here as well as their values.
    EXPECT_EQ(body, Json::parse(R"({"email":"ada@example.test","password":"secret","name":"Test box","serial":"serial-1","system":"linux 6.1"})"));
    // ASSERT rather than EXPECT, since the next lines dereference the optional.
    ASSERT_TRUE(announced);
    // Keys the user model does not know are still there for the screens.
    EXPECT_EQ((*announced)["balance"], 1234);
    EXPECT_EQ((*announced)["role"], "user");
    EXPECT_EQ((*announced)["referral_code"], account.referralCode.toStdString());
    EXPECT_EQ(api->deviceId(), QString::fromStdString(account.devices.front()["id"].get<std::string>()));
    EXPECT_EQ(secrets->secrets().value(QStringLiteral("auth_token")), api->token());
    EXPECT_TRUE(store->contains(kPrefix + QStringLiteral("current_user")));
    EXPECT_EQ(api->authInFlight(), 0);
}

// One way for a sign-in to fail. profileAnswer replaces the answer to POST /v1/user, which matters
// just in the rows where the password is right and the login itself goes through.
struct SignInCase {
    const char* name;
    std::optional<Answer> profileAnswer;  // none: the backend's own
    const char* password;
    qint64 code;
    const char* message;
    // Whether api still holds a token afterwards. It is false in the three rows below, so a
    // failure at the profile step leaves no token either.
    bool keepsToken;
};

// AccountTest already brings in testing::Test, so the parameter interface is mixed in beside it;
// TestWithParam would add a second testing::Test base.
class SignInFailureTest : public AccountTest, public testing::WithParamInterface<SignInCase> {};

TEST_P(SignInFailureTest, FailsWithoutASession) {
    const auto& c = GetParam();
    backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    if (c.profileAnswer) service.on(Route{"POST", QStringLiteral("/v1/user")}, *c.profileAnswer);
    const Json answer = drive(api->login(QStringLiteral("ada@example.test"), QString::fromLatin1(c.password)));
    // The code comes from the step that failed: 400 from the login, 403 from the profile, and 500
    // for a profile answered with code 0 but without a user. In that last row the service's text
    // "ok" still becomes the message.
    EXPECT_EQ(answer["code"], c.code);
    EXPECT_EQ(answer["message"], c.message);
    EXPECT_EQ(api->token().has_value(), c.keepsToken);
    EXPECT_FALSE(api->currentUser());
    EXPECT_EQ(api->authInFlight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SignInFailureTest,
    testing::Values(SignInCase{"wrong_password", std::nullopt, "nope", 400, "Invalid account or password", false},
                    // Before, a sign-in whose profile the service refused still counted as done.
                    SignInCase{"profile_refused_is_no_sign_in", FakeService::json(403, QStringLiteral("Account locked")), "secret", 403,
                               "Account locked", false},
                    SignInCase{"profile_without_user", FakeService::json(0, QStringLiteral("ok")), "secret", 500,
                               "ok", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountTest, UsernameSignInSendsTheUsername) {
    backend->addAccount({}, QStringLiteral("ada"), QStringLiteral("secret"));
    EXPECT_EQ(drive(api->login(QStringLiteral("ada"), QStringLiteral("secret")))["code"], 0);
    const Json body = service.requestsTo(Route{"POST", QStringLiteral("/v1/auth/login")}).front().json();
    EXPECT_EQ(body["username"], "ada");
    // The key is absent, not empty: a sign-in by name sends username in place of email.
    EXPECT_FALSE(body.contains("email"));
}

TEST_F(AccountTest, EmailRegistrationTakesACodeFromTheMail) {
    // No code is set yet, so the first call merely has one mailed. The same struct is sent again
    // below with a code filled in.
    Registration registration{QStringLiteral("bob@example.test"), QStringLiteral("pw"), std::nullopt, QStringLiteral("R1"), std::nullopt};
    const Json first = drive(api->registerAccount(registration));
    EXPECT_EQ(first, Json::parse(R"({"code":0,"message":"Verification code sent","data":null})"));
    const QString code = backend->codeSentTo(QStringLiteral("bob@example.test"));
    ASSERT_FALSE(code.isEmpty());

    // The wrong code goes first, which also shows that a failed try does not use up the mailed
    // one: it still registers the account below.
    registration.code = QStringLiteral("000000");
    const Json wrong = drive(api->registerAccount(registration));
    EXPECT_EQ(wrong["code"], 400);
    EXPECT_EQ(wrong["message"], "Invalid verification code");

    registration.code = code;
    const Json done = drive(api->registerAccount(registration));
    EXPECT_EQ(done["message"], "Registration successful");
    EXPECT_EQ(api->currentUser()->value("email", ""), "bob@example.test");
    EXPECT_EQ(backend->accountByEmail(QStringLiteral("bob@example.test"))->referredBy, QStringLiteral("R1"));
}

TEST_F(AccountTest, GuestAccountStandsDownForASession) {
    // With no session held, this registers the computer by its name, serial and system alone and
    // makes the guest the current user.
    const Json made = drive(api->createGuestAccount());
    EXPECT_EQ(made["message"], "Guest account created");
    EXPECT_EQ(api->currentUser()->value("status", ""), "guest");
    EXPECT_EQ(service.requestsTo(Route{"POST", QStringLiteral("/v1/auth/register")}).front().json(),
              Json::parse(R"({"name":"Test box","serial":"serial-1","system":"linux 6.1"})"));

    // The second call finds the guest's session, answers with guarded set and sends nothing, so
    // the count of register requests stays at 1.
    const Json again = drive(api->createGuestAccount());
    EXPECT_EQ(again["guarded"], true);
    EXPECT_EQ(requestsTo("POST", "/v1/auth/register"), 1u);
}

TEST_F(AccountTest, GuestWithoutItsProfileIsNotMade) {
    // Registering itself still works here; it is the profile request after it that fails.
    service.on(Route{"POST", QStringLiteral("/v1/user")}, FakeService::json(500, QStringLiteral("busy")).withStatus(500));
    const Json answer = drive(api->createGuestAccount());
    EXPECT_NE(answer["code"], 0);
    // guarded marks a call that stood down for an existing session, so a real failure must not
    // carry it.
    EXPECT_FALSE(answer.contains("guarded"));
    EXPECT_FALSE(api->token());
}

TEST_F(AccountTest, PasswordResetByCode) {
    backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("old"));
    // First of two steps: without a code the call has one mailed and reports
    // verification_required. The second step repeats the address and the new password and adds the
    // code.
    const Json sent = drive(api->sendPasswordResetCode(api->deviceInfo(), QStringLiteral("ada@example.test"), QStringLiteral("new")));
    EXPECT_EQ(sent, Json::parse(R"({"code":0,"message":"Verification code sent to your email","data":{"verification_required":true}})"));
    const QString code = backend->codeSentTo(QStringLiteral("ada@example.test"));
    const Json reset = drive(api->resetPassword(api->deviceInfo(), QStringLiteral("ada@example.test"), QStringLiteral("new"), code));
    EXPECT_EQ(reset["message"], "Password reset successful");
    // No login call came before this point, so the reset itself opened the session, with its token
    // kept in the secrets.
    EXPECT_TRUE(api->currentUser());
    EXPECT_EQ(secrets->secrets().value(QStringLiteral("auth_token")), api->token());
    EXPECT_EQ(drive(api->login(QStringLiteral("ada@example.test"), QStringLiteral("new")))["code"], 0);
}

TEST_F(AccountTest, DevicesWithTheLimitAndThisComputerMarked) {
    auto& account = signedIn();
    // Signs the same account in under another serial, which gives it two devices. The client's own
    // is serial-1 and is expected first in the list.
    backend->signIn(account, QStringLiteral("serial-2"));
    std::vector<Json> announced;
    api->addDeviceListener([&](const std::vector<Json>& devices) { announced = devices; });

    const Json listed = drive(api->fetchDevices());
    ASSERT_EQ(listed["code"], 0) << listed.dump();
    EXPECT_EQ(listed["data"]["device_limit"], 3);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[0]["is_current"], true);
    EXPECT_EQ(announced[1]["is_current"], false);

    // The client turns this down by itself: the 400 comes back while the count of DELETE requests
    // stays at 0.
    const Json own = drive(api->removeDevice(QStringLiteral("serial-1")));
    EXPECT_EQ(own, Json::parse(R"({"code":400,"message":"The current device cannot be removed","data":null})"));
    EXPECT_EQ(requestsTo("DELETE", "/v1/device/serial-1"), 0u);

    // Read before the removal for the comparison at the end. The announced list and the backend go
    // down to one device, but the stored text stays as fetchDevices left it.
    const QString stored = *store->getString(kPrefix + QStringLiteral("user_devices"));
    EXPECT_EQ(drive(api->removeDevice(QStringLiteral("serial-2")))["code"], 0);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(account.devices.size(), 1u);
    EXPECT_EQ(*store->getString(kPrefix + QStringLiteral("user_devices")), stored) << "the stored copy is not rewritten";
}

TEST_F(AccountTest, DeviceIdsTravelAsOneEscapedPathSegment) {
    signedIn();
    // Answers a DELETE for whatever path under /v1/, so that a badly built path is still recorded
    // and shows up in the checks below.
    service.onPrefix(Route{"DELETE", QStringLiteral("/v1/")}, [](const RecordedRequest&) { return FakeService::json(0, {}); });
    // Unescaped, "../" would climb out of /v1/device/, "?" would start a query and "#" a fragment,
    // so the request could reach an order instead of a device.
    drive(api->removeDevice(QStringLiteral("../order/7?x=1#y")));
    const auto& sent = service.requests().back();
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_TRUE(sent.path.startsWith(QStringLiteral("/v1/device/"))) << sent.path.toStdString();
    EXPECT_TRUE(sent.query.isEmpty());
}

TEST_F(AccountTest, DeviceLimitRefusesAFourthComputer) {
    auto& account = backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    // Three serials fill the limit of 3. The password below is right, so the 403 comes from this
    // computer being the fourth.
    for (const char* serial : {"a", "b", "c"}) backend->signIn(account, QString::fromLatin1(serial));
    const Json answer = drive(api->login(QStringLiteral("ada@example.test"), QStringLiteral("secret")));
    EXPECT_EQ(answer["code"], 403);
    EXPECT_EQ(answer["message"], "Device limit reached");
}

// revocation replaces the service's answer to the DELETE of this device that a sign-out sends;
// without it the backend answers. message and revoked are what the caller gets to see of the
// outcome.
struct LogoutCase {
    const char* name;
    std::optional<Answer> revocation;
    const char* message;
    bool revoked;
};

class LogoutTest : public AccountTest, public testing::WithParamInterface<LogoutCase> {};

TEST_P(LogoutTest, ClearsTheSessionWhateverTheServiceSays) {
    const auto& c = GetParam();
    signedIn();
    // Puts a device list in memory and in the store, so that there is something for the sign-out
    // to clear.
    drive(api->fetchDevices());
    if (c.revocation) service.on(Route{"DELETE", QStringLiteral("/v1/device/serial-1")}, *c.revocation);
    // Starts with a value, so the check for no user passes only if the listener was called with
    // nullopt.
    std::optional<Json> user = Json::object();
    api->addUserListener([&](const std::optional<Json>& announced) { user = announced; });

    const Json answer = drive(api->logout(false));
    // The code is 0 even when the service refuses, since the local session is gone in each case;
    // revoked tells the two outcomes apart.
    EXPECT_EQ(answer["code"], 0);
    EXPECT_EQ(answer["message"], c.message);
    EXPECT_EQ(answer["revoked"], c.revoked);
    EXPECT_FALSE(user);
    EXPECT_FALSE(api->token());
    EXPECT_TRUE(api->devices().empty());
    EXPECT_TRUE(secrets->secrets().isEmpty());
    for (const char* key : {"current_user", "current_device_id", "user_devices", "auth_token_timestamp"}) {
        EXPECT_FALSE(store->contains(kPrefix + QLatin1String(key))) << key;
    }
}

// The answer held back for 10 s comes too late and counts as no revocation. A text of mere spaces
// counts as no text and gives the general sentence, while "Device not found" is placed behind
// "Logged out locally; ".
INSTANTIATE_TEST_SUITE_P(Revocations, LogoutTest,
    testing::Values(LogoutCase{"revoked", std::nullopt, "Logout successful", true},
                    LogoutCase{"no_answer_in_5_s", FakeService::json(0, {}).after(10s), "Logged out locally; Server session could not be revoked", false},
                    LogoutCase{"server_error_without_text", FakeService::json(500, QStringLiteral("  ")),
                               "Logged out locally; server session could not be revoked", false},
                    LogoutCase{"server_error_with_text", FakeService::json(404, QStringLiteral("Device not found")),
                               "Logged out locally; Device not found", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountTest, LocalSignOutSendsNothing) {
    signedIn();
    // Signing in sends requests of its own, so the count is taken after it.
    const auto before = service.requests().size();
    EXPECT_EQ(drive(api->logout(true))["message"], "Logout successful");
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(AccountTest, EmailAccountDeletionTakesACode) {
    signedIn();
    // Deletion by email takes two steps like the password reset: this one has the code mailed, and
    // the account and session last until the second call brings it.
    const Json sent = drive(api->sendDeletionCode(api->deviceInfo(), QStringLiteral("ada@example.test"), QStringLiteral("secret")));
    EXPECT_EQ(sent["message"], "Verification code sent to your email");
    const QString code = backend->codeSentTo(QStringLiteral("ada@example.test"));
    const Json deleted = drive(api->deleteAccount(api->deviceInfo(), QStringLiteral("ada@example.test"), QStringLiteral("secret"), code));
    EXPECT_EQ(deleted["message"], "Account deleted successfully");
    EXPECT_FALSE(api->token());
    EXPECT_FALSE(backend->accountByEmail(QStringLiteral("ada@example.test")));
}

TEST_F(AccountTest, UsernameAccountDeletionIsOneStepAndAFailureKeepsTheSession) {
    backend->addAccount({}, QStringLiteral("ada"), QStringLiteral("secret"));
    drive(api->login(QStringLiteral("ada"), QStringLiteral("secret")));
    // The password comes before the name here, the reverse of login and deleteAccount. Both are
    // strings, so swapping them would still compile.
    const Json refused = drive(api->deleteUsernameAccount(api->deviceInfo(), QStringLiteral("wrong"), QStringLiteral("ada")));
    EXPECT_EQ(refused["code"], 400);
    EXPECT_TRUE(api->token());
    EXPECT_EQ(drive(api->deleteUsernameAccount(api->deviceInfo(), QStringLiteral("secret"), QStringLiteral("ada")))["code"], 0);
    EXPECT_FALSE(api->token());
}

TEST_F(AccountTest, SignedInDataLoadIsSharedAndFreshForFiveMinutes) {
    signedIn();
    // A QCoro task starts running when it is called, so this load is already under way, though not
    // finished, when the second call asks. The second returns at once instead of sending the same
    // requests again.
    auto first = api->loadAuthenticatedData(false);
    const Json second = drive(api->loadAuthenticatedData(false));
    EXPECT_EQ(second["message"], "Already loading");
    EXPECT_EQ(drive(std::move(first))["message"], "Authenticated data loaded");
    EXPECT_EQ((*api->membershipResult())["data"]["status"], "active");
    EXPECT_TRUE(store->contains(kPrefix + QStringLiteral("user_bonus_status")));

    // Four minutes are within the five that a load stays fresh. The 61 s added below make 5 min 1
    // s, so the next call loads again, and /v1/member has been asked twice in total.
    clock.advance(4min);
    EXPECT_EQ(drive(api->loadAuthenticatedData(false))["message"], "Using cached auth data");
    clock.advance(61s);
    EXPECT_EQ(drive(api->loadAuthenticatedData(false))["message"], "Authenticated data loaded");
    EXPECT_EQ(requestsTo("GET", "/v1/member"), 2u);
}

TEST_F(AccountTest, SignedInDataLoadKeepsWhatSucceeded) {
    signedIn();
    // Just the bonus request is refused; the membership loaded beside it is kept and the load
    // still reports success.
    service.on(Route{"GET", QStringLiteral("/v1/bonus")}, FakeService::json(429, QStringLiteral("Too many requests")).withStatus(429));
    const Json answer = drive(api->loadAuthenticatedData(false));
    EXPECT_EQ(answer["message"], "Authenticated data loaded");
    EXPECT_TRUE(api->membershipResult());
    EXPECT_FALSE(api->bonusStatus());

    // Now a copy is held: a rate-limited answer serves it.
    clock.advance(6min);
    // Six minutes put the first load past its freshness, so this call asks again and meets the
    // 429. The answer passes that code on, yet carries the held membership under data, whose own
    // code is 0.
    const Json limited = drive(api->loadAuthenticatedData(false));
    EXPECT_EQ(limited["code"], 429);
    EXPECT_EQ(limited["data"]["membership"]["code"], 0);
}

TEST_F(AccountTest, SignedInDataLoadNeedsAToken) {
    // Without a token the call answers 401 by itself, before a request leaves.
    EXPECT_EQ(drive(api->loadAuthenticatedData(false)), Json::parse(R"({"code":401,"message":"Not authenticated","data":null})"));
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace qm::test
