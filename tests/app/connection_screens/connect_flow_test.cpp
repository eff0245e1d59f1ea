/*
 * Presses the connect button against a fake host and service and checks what follows: tunnel
 * calls, fetches, stored text, messages and page changes. A press that passes the network, sign-in
 * and membership checks fetches a configuration, starts the tunnel with a prepared copy and leaves
 * a verification pending. Five seconds later that check either stores the service's text as
 * working or makes one retry. The tests play the host through sendStatus() and pass time with
 * elapse(), so the order of those calls is the scenario itself. Call counts are mostly compared
 * with a number read just before the action.
 */
#include "app/connection/config_helper.h"
#include "app/connection/screens/connect_flow.h"
#include "platform/toolkit/ui/haptics.h"
#include "tests/app/connection_screens/screens_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// A dashboard stand-in: the flow and the card it is pressed from.
class FlowPage : public ui::Page {
public:
    // Both are children of the page and are deleted with it, so neither may be used once a press
    // has navigated away.
    FlowPage() : flow(new ConnectFlow(this)), card(new QWidget(this)) {}
    ConnectFlow* flow;
    QWidget* card;
};

// Gives the text form in which the service sends a configuration and the settings store it: Base64
// of the encoded Json. Tests compare this text exactly.
QString encodedOf(const Json& config) { return QString::fromLatin1(encodeJson(config).toBase64()); }

// The marker tells one fetched configuration from another. The selector's default, "auto" here, is
// the value that a chosen zone replaces in the started configuration.
Json engineConfig(const char* marker, bool withCacheFile = false) {
    Json config{{"outbounds", Json::array({{{"type", "selector"}, {"tag", "Proxy"}, {"outbounds", {"auto"}}, {"default", "auto"}}})},
                {"marker", marker}};
    if (withCacheFile) config["experimental"] = {{"cache_file", {{"enabled", true}, {"path", "cache.db"}}}};
    return config;
}

class ConnectFlowTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // Needs the base SetUp to have run, as show() comes from the fixture.
        page = static_cast<FlowPage*>(show([] { return new FlowPage; }));
        ASSERT_TRUE(page);
        // The haptics record is shared by the whole process and may still hold entries from an
        // earlier test.
        ui::Haptics::instance().clearRecord();
    }

    // wasStarted is the state the card showed when pressed; true asks for a disconnect. This
    // returns once the press is done, with the five-second check still to come.
    void press(bool wasStarted = false) {
        run(page->flow->onConnectPressed(page->card, wasStarted));
        settle();
    }

    // Brings the tunnel up as the host would, passing through STARTING.
    void connected() {
        host.sendStatus(QStringLiteral("STARTING"));
        host.sendStatus(QStringLiteral("STARTED"));
        settle();
    }

    // Gives one answer per fetch in list order, so a retry can be served a different text from the
    // first start.
    void serveConfigs(QList<Json> configs) {
        QList<Answer> answers;
        for (const Json& config : configs) answers << FakeService::json(0, QStringLiteral("ok"), {{"config", encodedOf(config).toStdString()}});
        service.on({"POST", "/v1/member"}, inSequence(answers));
    }

    std::size_t configFetches() const { return requestsTo("POST", "/v1/member"); }

    QPointer<FlowPage> page;  // gone once a press navigates away
};

struct NetworkCase {
    const char* name;
    // nullopt makes the query itself fail, which is not the same as an empty list.
    std::optional<QList<ConnectionKind>> kinds;
    bool online;
};

// Offline takes a query that succeeds and names no kind other than none, so the empty list is
// offline too. One real kind beside none is enough to be online, and a failed query does not block
// the press.
const NetworkCase kNetworks[] = {
    {"Wifi", QList<ConnectionKind>{ConnectionKind::wifi}, true},
    {"NoneOnly", QList<ConnectionKind>{ConnectionKind::none}, false},
    {"EmptyList", QList<ConnectionKind>{}, false},
    {"NoneBesideVpn", QList<ConnectionKind>{ConnectionKind::none, ConnectionKind::vpn}, true},
    {"QueryFailsCountsAsOnline", std::nullopt, true},
};

class NetworkCheck : public ConnectFlowTest, public testing::WithParamInterface<NetworkCase> {};

TEST_P(NetworkCheck, AnyKindButNoneIsANetwork) {
    connectivity.kinds = GetParam().kinds;
    EXPECT_EQ(run(page->flow->hasNetwork()), GetParam().online);
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkCheck, testing::ValuesIn(kNetworks),
                         [](const auto& info) { return std::string(info.param.name); });

// The network check stands before the choice between stop and start, so even a disconnect press
// ends at the message and the tunnel stays up.
TEST_F(ConnectFlowTest, OfflinePressWhileConnectedNeitherDisconnectsNorStarts) {
    connected();
    connectivity.kinds = QList<ConnectionKind>{ConnectionKind::none};
    press(true);
    EXPECT_EQ(shownMessage(), QStringLiteral("No network connection. Please check your Wi-Fi or mobile data."));
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 0);
    EXPECT_EQ(tlx->status(), TunnelStatus::started);
}

TEST_F(ConnectFlowTest, DisconnectPressStopsAndFetchesNothing) {
    signedInMember();
    connected();
    // Read after sign-in and connect, so that fetches made by the setup are not counted.
    const auto fetches = configFetches();
    press(true);
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 1);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
    EXPECT_EQ(configFetches(), fetches);
    // Compared as a whole list: one medium impact and nothing else.
    EXPECT_EQ(ui::Haptics::instance().performed(), std::vector{ui::HapticKind::mediumImpact});
}

TEST_F(ConnectFlowTest, SignedOutPressAsksToLogInAndFetchesNoConfiguration) {
    press();
    EXPECT_EQ(shownMessage(), QStringLiteral("Please login to continue"));
    EXPECT_EQ(router->location(), QStringLiteral("/profile?showLoginGuide=true"));
    EXPECT_EQ(configFetches(), 0u);
}

TEST_F(ConnectFlowTest, WithoutMembershipFlagAndWithPastExpiryPressGoesToTheShop) {
    auto& account = backend->addAccount(QStringLiteral("bo@example.test"), {}, QStringLiteral("secret"));
    // "trial" gives no membership flag, and together with the past date there is nothing a refresh
    // is asked to confirm. The lapsed member in the next test does get one.
    account.membership["status"] = "trial";
    account.membership["expired_at"] = "2020-01-01T00:00:00Z";
    DiagnosisTexts texts;
    ASSERT_TRUE(run(provider->login(QStringLiteral("bo@example.test"), QStringLiteral("secret"), {}, {}, texts)));
    // Logging in may read the membership as well, so the count starts after it.
    const auto memberReads = requestsTo("GET", "/v1/member");
    press();
    EXPECT_EQ(shownMessage(), QStringLiteral("Please activate a membership to continue"));
    EXPECT_EQ(location(), QStringLiteral("/shop"));
    EXPECT_EQ(requestsTo("GET", "/v1/member"), memberReads) << "no refresh on this road";
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
}

TEST_F(ConnectFlowTest, LapsedMembershipIsRefreshedOnceThenSendsToTheShop) {
    auto& account = signedInMember();
    account.membership["expired_at"] = "2020-01-01T00:00:00Z";
    // Brings the past date from the service into the app. Without it the press would still go by
    // the valid date from sign-in.
    run(provider->refreshMembership());
    const auto memberReads = requestsTo("GET", "/v1/member");
    press();
    // One refresh gives the service a chance to report a renewal. The date is still past, so the
    // press goes on to the shop.
    EXPECT_EQ(requestsTo("GET", "/v1/member"), memberReads + 1);
    EXPECT_EQ(shownMessage(), QStringLiteral("Your membership has expired. Please renew to continue."));
    EXPECT_EQ(location(), QStringLiteral("/shop"));
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
}

TEST_F(ConnectFlowTest, LapsedMembershipRenewedByTheRefreshConnects) {
    auto& account = signedInMember();
    const Json renewed = account.membership["expired_at"];
    account.membership["expired_at"] = "2020-01-01T00:00:00Z";
    run(provider->refreshMembership());
    // Renewed on the service after the app has read the past date, so only the refresh made by the
    // press can find it.
    account.membership["expired_at"] = renewed;
    press();
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    EXPECT_EQ(location(), QStringLiteral("/dashboard"));
}

TEST_F(ConnectFlowTest, DisconnectBeforeTheCheckDoesNotStartTheTunnelAgain) {
    signedInMember();
    press();
    connected();
    // This press has to drop the pending check. Otherwise the check would find STOPPED, take it
    // for a failed start and start the tunnel again.
    press(true);
    host.sendStatus(QStringLiteral("STOPPING"));
    host.sendStatus(QStringLiteral("STOPPED"));
    // Long enough for the 5 s check and for a second one after a retry.
    elapse(11s);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    EXPECT_FALSE(page->flow->verificationPending());
    EXPECT_EQ(shownMessage(), QString());
}

TEST_F(ConnectFlowTest, WorkingStartStoresTheServiceTextNotThePreparedOne) {
    signedInMember();
    serveConfigs({engineConfig("first")});
    // A stored zone makes the prepared configuration differ from the service's text; otherwise the
    // test could not tell which of them is stored.
    ASSERT_TRUE(run(settings->saveSelectedZone(QStringLiteral("JP"))));
    const auto service = encodedOf(engineConfig("first"));

    press();
    EXPECT_FALSE(page->flow->connecting());
    EXPECT_TRUE(page->flow->verificationPending());
    EXPECT_EQ(page->flow->pendingConfig(), service);
    EXPECT_EQ(startedConfig()["outbounds"][0]["default"], "JP") << "the start carries the zone";
    connected();
    // Overwrites the store, so the equality checked below can come only from the write made by the
    // five-second check.
    ASSERT_TRUE(run(settings->saveConfig(QStringLiteral("c29tZXRoaW5nIGVsc2U="))));  // another text in between

    elapse(5s);
    EXPECT_FALSE(page->flow->verificationPending());
    EXPECT_EQ(page->flow->pendingConfig(), std::nullopt);
    EXPECT_EQ(settings->encodedConfig(), service) << "the working configuration, as the service sent it";
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
}

TEST_F(ConnectFlowTest, StartStillStoppedAt5sRetriesOnceWithFreshTextAndCacheFileOff) {
    signedInMember();
    // The second text is for the retry. Both have the cache file on, so finding it off in the
    // started configuration shows that the flow switched it off.
    serveConfigs({engineConfig("first", true), engineConfig("fresh", true)});
    press();
    host.sendStatus(QStringLiteral("STOPPED"));  // the start failed on the host's side
    const auto memberReads = requestsTo("GET", "/v1/member");

    elapse(5s);
    // The refresh and the fresh fetch go over the real loopback network.
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) == 2; }));
    EXPECT_EQ(requestsTo("GET", "/v1/member"), memberReads + 1) << "one membership refresh";
    EXPECT_EQ(startedConfig()["marker"], "fresh");
    EXPECT_EQ(startedConfig()["experimental"]["cache_file"]["enabled"], false);
    EXPECT_EQ(settings->encodedConfig(), encodedOf(engineConfig("first", true))) << "the fresh text is not stored yet";
    EXPECT_EQ(page->flow->lastConfig(), encodedOf(engineConfig("fresh", true)));

    connected();
    elapse(5s);
    // The stored text is the service's own, with the cache file still on. Switching it off applies
    // to the started copy, not to what is kept.
    EXPECT_EQ(settings->encodedConfig(), encodedOf(engineConfig("fresh", true)));
    EXPECT_FALSE(page->flow->verificationPending());
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 2) << "one retry per press";
}

TEST_F(ConnectFlowTest, RetryThatDoesNotComeUpReportsTheFailure) {
    signedInMember();
    press();
    host.sendStatus(QStringLiteral("STOPPED"));
    elapse(5s);
    ASSERT_TRUE(settleUntil([&] { return host.callsOf(QStringLiteral("startTlx")) == 2; }));
    // STARTING at the first check would leave the matter open, as the next test shows. After the
    // retry, a tunnel that is not up yet counts as a failure.
    host.sendStatus(QStringLiteral("STARTING"));
    elapse(5s);
    EXPECT_EQ(shownMessage(), QStringLiteral("Failed to start service"));
    EXPECT_FALSE(page->flow->verificationPending());
    EXPECT_EQ(page->flow->pendingRetryConfig(), std::nullopt);
}

TEST_F(ConnectFlowTest, StillStartingAtTheCheckDecidesNothing) {
    signedInMember();
    press();
    host.sendStatus(QStringLiteral("STARTING"));
    elapse(5s);
    // A slow start is neither stored as working nor retried: the text stays pending and no second
    // start is made.
    EXPECT_TRUE(page->flow->verificationPending());
    EXPECT_TRUE(page->flow->pendingConfig());
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
}

TEST_F(ConnectFlowTest, NoConfigurationAnywhereEndsThePressWithAMessage) {
    signedInMember();
    // The service answers ok but with an empty configuration, so the press ends at the missing
    // text and not at a failed request.
    service.on({"POST", "/v1/member"}, FakeService::json(0, QStringLiteral("ok"), {{"config", ""}}));
    press();
    EXPECT_EQ(shownMessage(), QStringLiteral("Service configuration not available. Please try again."));
    EXPECT_FALSE(page->flow->connecting());
    EXPECT_FALSE(page->flow->verificationPending());
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
}

TEST_F(ConnectFlowTest, ZoneChosenWhileConnectedRestartsWithTheNewZone) {
    signedInMember();
    press();
    connected();
    // Detached because the change waits for the tunnel to stop, and the statuses that report the
    // stop are sent further down. Waiting here with run() would hold up the very events it waits
    // for.
    detach(page->flow->applyZoneConfig({.zone = QStringLiteral("DE")}), "zone");
    settle();
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 1);
    host.sendStatus(QStringLiteral("STOPPING"));
    host.sendStatus(QStringLiteral("STOPPED"));
    // Leaves the flow time to notice the stop and start again; the start has to come after
    // STOPPED.
    elapse(400ms);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 2);
    EXPECT_EQ(startedConfig()["outbounds"][0]["default"], "DE");
    EXPECT_EQ(settings->selectedZone(), QStringLiteral("DE"));
    EXPECT_TRUE(page->flow->pendingConfig()) << "a zone change stores no working configuration";
}

TEST_F(ConnectFlowTest, ZoneChangeWhoseStopNeverComesSaysSoAfterFourSeconds) {
    signedInMember();
    press();
    connected();
    detach(page->flow->applyZoneConfig({.zone = QStringLiteral("DE")}), "zone");
    // No STOPPED is ever sent. At 3.8 s nothing is said yet; the next step reaches 4.2 s, past the
    // 4 s limit.
    elapse(3800ms);
    EXPECT_TRUE(shownMessage().isEmpty());
    elapse(400ms);
    EXPECT_EQ(shownMessage(), QStringLiteral("Failed to start service"));
    // Still the one start from the press: the flow does not start over a tunnel that has not
    // stopped.
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
}

TEST_F(ConnectFlowTest, ZoneChosenWhileDisconnectedIsStoredAndPreparedOnly) {
    signedInMember();
    // Can be waited for directly, since with the tunnel down there is no stop to wait for.
    run(page->flow->applyZoneConfig({.zone = QStringLiteral("US")}));
    settle();
    EXPECT_EQ(settings->selectedZone(), QStringLiteral("US"));
    EXPECT_TRUE(page->flow->lastConfig());
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 0);
}

TEST_F(ConnectFlowTest, RoutingModeChangedWhileConnectedNeverRestarts) {
    signedInMember();
    press();
    connected();
    const auto fetches = configFetches();
    // The running tunnel is switched through selectOutbound, so it needs no restart. The one fetch
    // gets a configuration that fits the new mode.
    run(page->flow->changeRouteMode(true));
    settle();
    EXPECT_TRUE(settings->isGlobalRouteMode());
    EXPECT_EQ(host.callsOf(QStringLiteral("selectOutbound")), 1);
    EXPECT_EQ(configFetches(), fetches + 1) << "a configuration for the new mode";
    EXPECT_EQ(host.callsOf(QStringLiteral("stopTlx")), 0);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
    EXPECT_FALSE(page->flow->routeChangeInProgress());

    // Asking again for the mode in force returns without another fetch.
    run(page->flow->changeRouteMode(true));
    EXPECT_EQ(configFetches(), fetches + 1) << "the mode in force changes nothing";
}

TEST_F(ConnectFlowTest, NothingIsWrittenOnceThePageHasClosed) {
    signedInMember();
    press();
    // Leaves the page while the check is still pending. The page and its flow are then gone, so
    // page must not be used below.
    router->go(QStringLiteral("/shop"));
    settle();
    // STOPPED at five seconds would lead to a retry if the check were still alive, so a start
    // count of 1 shows that it ended with the page.
    host.sendStatus(QStringLiteral("STOPPED"));
    elapse(5s);
    EXPECT_EQ(host.callsOf(QStringLiteral("startTlx")), 1);
}

}  // namespace
}  // namespace qm::test
