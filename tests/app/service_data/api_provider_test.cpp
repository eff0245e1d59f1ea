/*
 * Checks the provider that holds account state for the screens, running it over the fake backend.
 * The first tests pin how an error becomes a text and how the guards around a call bound its time
 * and report its failure. The rest sign in, load or refresh something, and compare what the
 * provider then holds with the copies in settingsStore and the requests the service recorded.
 * Answers can be shared between calls for a while, so tests that need a new one advance clock
 * first. The last test runs two accounts through one provider to show that nothing of the first
 * carries over.
 */
#include "app/service/api_provider.h"
#include "app/service/friendly_error.h"
#include "app/service/settings_store.h"
#include "app/service/tunnel_control.h"
#include "common/log.h"
#include "tests/app/service_data/provider_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

struct ErrorCase {
    const char* name;
    Error error;
    const char* expected;
};

class FriendlyErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(FriendlyErrorTest, FirstRuleDecides) { EXPECT_EQ(friendlyErrorMessage(GetParam().error), QString::fromUtf8(GetParam().expected)); }

// Sits right on the length limit for a failure of no known kind: 100 characters are shown as they
// are, and one more gives the general sentence.
const QString k100 = QString(100, QLatin1Char('x'));

// The rows pin the order of the rules. A network error whose text holds 404 is still a connection
// error, so the kind goes before the text. "500 then 404" gives the not-found text, so 404 is
// tried before 500. An Error::other message is trimmed and passed on, but "code 401" is caught by
// the 401 rule first.
INSTANTIATE_TEST_SUITE_P(Rules, FriendlyErrorTest,
    testing::Values(
        ErrorCase{"socket", Error::network(QStringLiteral("404 refused")), "Network connection error. Please check your internet connection."},
        ErrorCase{"time_out", Error::timeout(QStringLiteral("slow")), "Request timed out. Please try again."},
        ErrorCase{"format", Error::format(QStringLiteral("bad json")), "Invalid data format received from server."},
        ErrorCase{"own_message", Error::other(QStringLiteral("  Username not found ")), "Username not found"},
        ErrorCase{"own_message_with_401", Error::other(QStringLiteral("code 401")), "Authentication failed. Please login again."},
        ErrorCase{"forbidden", unexpectedFailure(QStringLiteral("Forbidden")), "You do not have permission to perform this action."},
        ErrorCase{"404_before_500", unexpectedFailure(QStringLiteral("500 then 404")), "The requested resource was not found."},
        ErrorCase{"server", unexpectedFailure(QStringLiteral("Internal Server Error")), "Server error occurred. Please try again later."},
        ErrorCase{"balance", unexpectedFailure(QStringLiteral("insufficient balance")), "Insufficient balance to complete this transaction."},
        ErrorCase{"other_100", unexpectedFailure(k100), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        ErrorCase{"other_101", unexpectedFailure(k100 + QLatin1Char('x')), "An error occurred. Please try again."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FriendlyError, OwnMessagesPassWhole) {
    // Longer than the 100 characters at which other failures are replaced by the general sentence;
    // Error::other has no such cut.
    const QString long150(150, QLatin1Char('y'));
    EXPECT_EQ(friendlyErrorMessage(Error::other(long150)), long150);
}

TEST_F(ProviderTest, GuardAnswersAt30SecondsWhileTheCallFinishesLater) {
    // The slow call writes here through a pointer after the guard has answered, so the test has to
    // let it finish before this local goes away.
    bool finished = false;
    provider->setLoading(false);
    // The call outlives the guard and its factory, so it keeps its state in its own frame:
    // a coroutine lambda's captures would be gone by then.
    const auto slowCall = [](bool* done) -> QCoro::Task<Result<bool>> {
        // One second longer than the guard waits, so the guard is first to answer.
        co_await Clock::instance().sleep(31s);
        *done = true;
        co_return true;
    };
    const auto result = drive(provider->withLoading<bool>(
        [&] { return slowCall(&finished); },
        nullptr, [&](bool loading) { provider->setLoading(loading); }, false), 1s);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, ApiProvider::kTimedOut);
    // The loading flag is lowered when the guard answers, although the call behind it is still
    // running.
    EXPECT_FALSE(provider->isLoading());
    EXPECT_FALSE(finished) << "the guard answered first";
    // The guard gave up at 30 s and the sleep ends at 31 s, so two more seconds carry the clock
    // past its end.
    clock.advance(2s);
    EXPECT_TRUE(finished) << "the call was not cancelled";
}

TEST_F(ProviderTest, GuardTurnsFailuresIntoTextsAndShowsThemOnlyWhenAsked) {
    QStringList shown;
    provider->setErrorPresenter([&](QObject*, const QString& text) { shown << text; });
    QObject page;
    const auto failing = [](Error error) {
        // The coroutine reads error from the closure, not from its own frame. That holds because a
        // QCoro task runs at once and this one returns without suspending, while the closure is
        // still alive.
        return [error]() -> QCoro::Task<Result<bool>> { co_return error; };
    };
    EXPECT_EQ(drive(provider->safeCall<bool>(failing(Error::timeout({})), &page, true)).error, ApiProvider::kTimedOut);
    EXPECT_EQ(drive(provider->safeCall<bool>(failing(Error::other(QStringLiteral("Username not found"))), nullptr, true)).error,
              QStringLiteral("Username not found"));
    const auto thrown = drive(provider->safeCall<bool>([]() -> QCoro::Task<Result<bool>> {
        throw std::runtime_error("boom");
        // Not reached, but it makes the lambda a coroutine. The exception is then kept in the task
        // and comes out where the task is awaited; without this line it would leave the call
        // itself.
        co_return true;
    }, &page, false));
    EXPECT_EQ(thrown.error, QStringLiteral("boom"));
    // Of the three failures only the first is shown: the second had no page to show it on, and the
    // third passed false.
    EXPECT_EQ(shown, QStringList{ApiProvider::kTimedOut});
}

TEST_F(ProviderTest, SignInStopsTheTunnelAndLoadsTheAccount) {
    backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    // The tunnel is running when the sign-in begins. It must be toggled exactly once, as a second
    // toggle would turn it on again.
    tunnel.state = TunnelStatus::started;
    EXPECT_TRUE(login(QStringLiteral("ada@example.test")));
    EXPECT_EQ(tunnel.toggles, 1);
    EXPECT_TRUE(provider->isAuthenticated());
    EXPECT_TRUE(provider->isMember());
    EXPECT_EQ(provider->membership()->value("status", ""), "active");
    EXPECT_EQ(provider->capGigabytes(), 100);
    EXPECT_EQ(provider->bonuses().size(), 3u);
    EXPECT_TRUE(provider->bonusListTaken());
    EXPECT_FALSE(provider->isLoading());
    // The account has no username, so the name shown is the part of the address before the @.
    EXPECT_EQ(provider->displayName(), QStringLiteral("ada"));
}

TEST_F(ProviderTest, SignInFailuresLeaveTheServiceMessage) {
    backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    EXPECT_FALSE(login(QStringLiteral("ada@example.test"), QStringLiteral("wrong")));
    // The service's own text reaches the screen unchanged, not one of the general sentences.
    EXPECT_EQ(provider->errorMessage(), QStringLiteral("Invalid account or password"));
    EXPECT_FALSE(provider->isAuthenticated());
}

TEST_F(ProviderTest, UnreadableExpiryDoesNotUndoTheSignIn) {
    auto& account = backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    // Not a date, so applying the membership fails after the service has already accepted the
    // sign-in. That failure is logged and the session stays.
    account.membership["expired_at"] = "next spring";
    // Has to exist before the login, or the line looked for below would not be captured.
    qm::log::Capture capture;
    EXPECT_TRUE(login(QStringLiteral("ada@example.test")));
    EXPECT_TRUE(provider->isAuthenticated());
    EXPECT_TRUE(capture.lines().join(QLatin1Char('\n')).contains(QLatin1String("Error applying membership")));
}

TEST_F(ProviderTest, CutNetworkKeepsTheMembershipAndItsCopy) {
    backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
    ASSERT_TRUE(login(QStringLiteral("ada@example.test")));
    ASSERT_TRUE(provider->membership());
    // Makes sure a copy is stored now; otherwise the checks after the refresh would say nothing
    // about keeping it.
    ASSERT_TRUE(settingsStore->cachedMembership());

    // A dropped connection says nothing about the membership, so the refresh leaves both the
    // provider's state and the stored copy alone. The 404 further down is an answer from the
    // service and clears both.
    service.on(Route{"GET", QStringLiteral("/v1/member")}, Answer::dropped());
    clock.advance(31s);  // past the shared answer
    drive(provider->refreshMembership());
    EXPECT_TRUE(provider->membership());
    EXPECT_TRUE(provider->isMember());
    EXPECT_TRUE(settingsStore->cachedMembership());

    // The service's own answer takes it away.
    service.on(Route{"GET", QStringLiteral("/v1/member")}, FakeService::json(404, QStringLiteral("No membership")));
    clock.advance(31s);
    drive(provider->refreshMembership());
    EXPECT_FALSE(provider->membership());
    EXPECT_FALSE(provider->isMember());
    EXPECT_FALSE(settingsStore->cachedMembership());
}

TEST_F(ProviderTest, SignInWithoutAnEndpointExplainsWhy) {
    // A separate chain for which no endpoint was found, unlike the fixture's. Each object is built
    // on the one above it, and as locals they are destroyed in the reverse order, users first.
    NetworkManager bareNetwork(*store, settings());
    ApiTransport bare(bareNetwork);
    ApiService offlineService(bare);
    ApiProvider offline(offlineService, bare);
    // Gives the reason that login later turns into a text: "cdn blocked" is picked from texts in
    // place of the "fallback" passed in.
    bareNetwork.reportFailure(DiscoveryFailureReason::cloudflareBlocked, std::nullopt);
    EXPECT_FALSE(drive(offline.login(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("fallback"), QStringLiteral("connecting"), texts)));
    EXPECT_EQ(offline.errorMessage(), QStringLiteral("cdn blocked"));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ProviderTest, DevicesTakeAPositiveLimitOnly) {
    signedIn();
    // Until a device list is loaded the limit reads 10; loading replaces it with the 3 that the
    // service sends.
    EXPECT_EQ(provider->deviceLimit(), 10);
    drive(provider->loadDevices());
    EXPECT_EQ(provider->deviceLimit(), 3);
    EXPECT_EQ(provider->devices().size(), 1u);
    EXPECT_EQ(provider->devices()[0]["is_current"], true);
}

TEST_F(ProviderTest, TicketLoadFailureIsNotAnEmptyList) {
    signedIn();
    ASSERT_TRUE(drive(provider->submitTicket(QStringLiteral("Slow"), QStringLiteral("Tokyo is slow"))));
    // The result is an optional list, which keeps a failed load apart from an account without
    // tickets. A failure gives no value and leaves a text in errorMessage.
    const auto loaded = drive(provider->loadSupportTickets());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), 1u);
    service.on(Route{"GET", QStringLiteral("/v1/ticket")}, FakeService::json(500, {}).withStatus(500));
    const auto failed = drive(provider->loadSupportTickets());
    EXPECT_FALSE(failed);
    EXPECT_TRUE(provider->errorMessage());
}

TEST_F(ProviderTest, NoticesReadStateAndAdminOnlyPublishing) {
    signedIn();
    EXPECT_TRUE(drive(provider->loadNotices()));
    // ASSERT because front() below needs a notice to be there.
    ASSERT_EQ(provider->notices().size(), 1);
    EXPECT_EQ(provider->unreadNoticeCount(), 1);
    EXPECT_TRUE(drive(provider->markNoticeRead(provider->notices().front().id)));
    EXPECT_EQ(provider->unreadNoticeCount(), 0);
    EXPECT_TRUE(drive(provider->markAllNoticesRead())) << "nothing unread: no request";
    EXPECT_EQ(requestsTo("POST", "/v1/notices/read-all"), 0u);

    // The provider refuses before sending, as the count of 0 shows. The call on api further down
    // skips that check and gets the service's 403 instead.
    EXPECT_FALSE(drive(provider->publishNotice(QStringLiteral("Maintenance"), QStringLiteral("Tonight from ten."))));
    EXPECT_EQ(requestsTo("POST", "/v1/admin/notices"), 0u) << "a user who is no admin sends nothing";
    // The service refuses too, whatever the client thinks.
    EXPECT_EQ(drive(api->publishNotice(QStringLiteral("Maintenance"), QStringLiteral("Tonight from ten.")))["code"], 403);
}

TEST_F(ProviderTest, ReferralRulesFromThePublicRule) {
    signedIn();
    drive(provider->loadReferralRules());
    // Guards the index 1 used next.
    ASSERT_EQ(provider->referralRewards().size(), 3u);
    EXPECT_EQ(provider->referralRewards()[1], Json::parse(
        R"({"name":"Silver","direct_commission":20,"indirect_commission":[10,5],"threshold":{"member":10,"commission":5000}})"));
    EXPECT_EQ(provider->firstCommissionPercent(), 20);
    EXPECT_EQ(provider->payoutRules()["supported_currencies"], Json::parse(R"(["HKD","AUD","CNY"])"));
    EXPECT_TRUE(settingsStore->cachedReferralRules());
}

TEST_F(ProviderTest, TeamShownIsTheTeamKeptForTheNextStart) {
    auto& first = backend->addAccount(QStringLiteral("a@example.test"), {}, QStringLiteral("secret"));
    // Places b directly below a, which is why the first level, at(0), counts 1.
    backend->addAccount(QStringLiteral("b@example.test"), {}, QStringLiteral("secret")).referredBy = first.referralCode;
    ASSERT_TRUE(login(QStringLiteral("a@example.test")));
    drive(provider->loadDownline());
    ASSERT_EQ(provider->downlineCountsByLevel().at(0), 1);
    ASSERT_TRUE(settingsStore->cachedDownlineData());
    // What is on screen and what the next start would read must be the same data, so the two are
    // compared whole.
    EXPECT_EQ(*settingsStore->cachedDownlineData(), provider->downlineData());
}

TEST_F(ProviderTest, SignOutLeavesNothingOfTheAccountForTheNext) {
    auto& first = backend->addAccount(QStringLiteral("a@example.test"), {}, QStringLiteral("secret"));
    // The balance and the admin role differ from what a fresh account has, so a leftover would be
    // visible after the second sign-in.
    first.balance = 90'000;
    first.role = QStringLiteral("admin");
    // first is read again after this second account is added, so the backend's references must
    // stay valid as accounts are added.
    auto& second = backend->addAccount(QStringLiteral("b@example.test"), {}, QStringLiteral("secret"));
    second.referredBy = first.referralCode;
    ASSERT_TRUE(login(QStringLiteral("a@example.test")));
    drive(provider->loadWallet());
    drive(provider->loadOrders());
    drive(provider->loadDevices());
    drive(provider->loadReferralCode());
    drive(provider->loadReferralStats());
    drive(provider->loadDownline());
    drive(provider->loadCommissions());
    drive(provider->loadReferralRules());
    drive(provider->loadNotices());
    drive(settingsStore->markTicketSeen(QStringLiteral("1"), QStringLiteral("2024-01-01T00:00:00Z")));
    ASSERT_TRUE(drive(settingsStore->saveSelectedZone(QStringLiteral("JP"))));
    // These ASSERTs prove that the first account's data was really held. Without them the checks
    // after the second sign-in would also pass on a provider that had loaded nothing.
    ASSERT_EQ(provider->walletBalance(), 90'000);
    ASSERT_EQ(provider->referralCode(), first.referralCode);
    ASSERT_EQ(provider->downlineCountsByLevel().at(0), 1);
    ASSERT_FALSE(provider->walletId().isEmpty());
    ASSERT_TRUE(provider->isAdmin());

    const Json out = drive(provider->logout());
    EXPECT_EQ(out["code"], 0);
    ASSERT_TRUE(login(QStringLiteral("b@example.test")));

    // The id and the code are the two marks of the first account that are searched for in the
    // stored texts below.
    const QString firstId = first.id;
    const QString firstCode = first.referralCode;
    EXPECT_EQ(provider->walletBalance(), 0);
    EXPECT_EQ(provider->heldBalance(), 0);
    EXPECT_TRUE(provider->walletId().isEmpty());
    EXPECT_TRUE(provider->walletTransactions().empty());
    // Not compared with an empty text, as the second account may already have a code of its own.
    EXPECT_NE(provider->referralCode(), firstCode);
    EXPECT_EQ(provider->referralTier(), 1);
    EXPECT_TRUE(provider->downlineData().empty());
    EXPECT_TRUE(provider->commissionStats().empty());
    EXPECT_TRUE(provider->commissionHistory().empty());
    EXPECT_TRUE(provider->orders().empty());
    // Back to the value that stands before a device list is loaded.
    EXPECT_EQ(provider->deviceLimit(), 10);
    EXPECT_FALSE(provider->isAdmin());
    EXPECT_EQ(provider->userId(), QStringLiteral("uuid-") + backend->accountByEmail(QStringLiteral("b@example.test"))->id);
    EXPECT_EQ(provider->selectedZoneLabel(), QStringLiteral("JP")) << "the zone is a display choice and stays";
    // The second sign-in may have written some of these keys again, so a key passes if it is
    // absent or holds neither mark of the first account.
    for (const char* key : {"cached_referral_stats", "cached_downline_data", "cached_commission_stats", "cached_commission_history",
                            "cached_referral_rules", "support_ticket_last_seen", "cached_membership", "user_devices"}) {
        const auto stored = store->getString(kPrefix + QLatin1String(key));
        EXPECT_TRUE(!stored || (!stored->contains(firstId) && !stored->contains(firstCode))) << key;
    }
    // These two must be gone altogether: the second account has seen no ticket and loaded no team,
    // so nothing may have written them since.
    EXPECT_FALSE(store->contains(kPrefix + QStringLiteral("support_ticket_last_seen")));
    EXPECT_FALSE(store->contains(kPrefix + QStringLiteral("cached_downline_data")));
    // The service holds nothing of the first account either.
    EXPECT_EQ(drive(api->fetchReferralCode())["data"]["code"], backend->accountByEmail(QStringLiteral("b@example.test"))->referralCode.toStdString());
}

}  // namespace
}  // namespace qm::test
