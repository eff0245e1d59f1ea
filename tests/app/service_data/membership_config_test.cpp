/*
 * Checks when the provider uses its stored configuration and when it fetches one, how it takes in
 * a membership, and how it settles on a zone. The shared fixture signs in an account, and the
 * tests then feed state in through the provider or the settings store. They read the outcome back
 * from both and from the number of requests to the configuration route. Calls to drain() stand
 * between a change and the checks on its follow-up work, such as the fetch after going over quota.
 */
#include "common/base64.h"
#include "tests/app/service_data/provider_fixture.h"

// The membership and the engine configuration as the connect road reads them, against the
// demo backend.
namespace qm::test {
namespace {

using namespace std::chrono_literals;

// The membership is read with GET on the same path, so counting by this route leaves those
// requests out.
const Route kConfigRoute{"POST", QStringLiteral("/v1/member")};

class MembershipConfigTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        // Without a membership, so what a test applies or restores is all there is.
        backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret")).membership = nullptr;
        ASSERT_TRUE(login(QStringLiteral("ada@example.test")));
        ASSERT_FALSE(provider->membershipExpiry());
    }

    std::size_t configRequests() const { return service.requestsTo(kConfigRoute).size(); }
    void serviceRefusesConfig() { service.on(kConfigRoute, FakeService::json(500, QStringLiteral("down"))); }
    // DE is the one allowed country, so FR is restricted exactly when overQuota is true.
    Json usage(bool overQuota) const { return Json{{"over_quota", overQuota}, {"allowed_countries", {"DE"}}}; }
    Result<void> apply(Json membership) { return drive(provider->applyMembership(std::move(membership))); }
};

struct ConfigCase {
    const char* name;
    const char* stored;  // none when null
    Millis age;
    bool serviceAnswers;
    // Stored expects the saved text back, Fetched a new configuration that is also kept, and
    // Nothing an empty result.
    enum class Expect { Stored, Fetched, Nothing } expected;
};

class GetConfigTest : public MembershipConfigTest, public testing::WithParamInterface<ConfigCase> {};

TEST_P(GetConfigTest, UsesTheStoredCopyWhileFreshAndFetchesOtherwise) {
    const auto& c = GetParam();
    // Saved before the clock moves, so c.age becomes the age of the copy: 1h leaves it fresh, 25h
    // makes it stale.
    if (c.stored) drive(provider->saveConfig(QString::fromLatin1(c.stored)));
    clock.advance(c.age);
    if (!c.serviceAnswers) serviceRefusesConfig();
    const std::size_t before = configRequests();

    const auto config = drive(provider->getConfig());

    switch (c.expected) {
    case ConfigCase::Expect::Stored:
        EXPECT_EQ(config, QString::fromLatin1(c.stored));
        break;
    case ConfigCase::Expect::Fetched:
        ASSERT_TRUE(config);
        EXPECT_TRUE(decodeBase64(*config)) << "not the service's configuration";
        EXPECT_EQ(settingsStore->encodedConfig(), config) << "the fetched configuration was not kept";
        // The new copy carries the current time, so its day of freshness starts again.
        EXPECT_EQ(settingsStore->configSavedAt(), clock.nowUtcMs());
        break;
    case ConfigCase::Expect::Nothing:
        EXPECT_FALSE(config);
        break;
    }
    const bool asked = configRequests() > before;
    // No request is expected only for a fresh copy. For "fresh_copy_is_used" all three terms are
    // false. For "stale_copy_serves_when_the_service_fails" the first is false but the others are
    // true: the provider must have tried the service before falling back.
    EXPECT_EQ(asked, c.expected != ConfigCase::Expect::Stored || !c.serviceAnswers || c.age > 24h);
}

INSTANTIATE_TEST_SUITE_P(Config, GetConfigTest,
    testing::Values(ConfigCase{"fresh_copy_is_used", "c1", 1h, true, ConfigCase::Expect::Stored},
                    ConfigCase{"copy_of_a_day_and_more_is_fetched_again", "c1", 25h, true, ConfigCase::Expect::Fetched},
                    ConfigCase{"stale_copy_serves_when_the_service_fails", "c1", 25h, false, ConfigCase::Expect::Stored},
                    ConfigCase{"nothing_stored_fetches", nullptr, 0h, true, ConfigCase::Expect::Fetched},
                    ConfigCase{"nothing_stored_and_no_answer", nullptr, 0h, false, ConfigCase::Expect::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MembershipConfigTest, RefreshFetchesEvenAFreshCopyAndSaveKeepsTheText) {
    drive(provider->saveConfig(QStringLiteral("mine")));
    EXPECT_EQ(settingsStore->encodedConfig(), QStringLiteral("mine"));
    EXPECT_EQ((*provider->currentUser())["encoded_config"], "mine");

    const auto refreshed = drive(provider->refreshConfig());
    ASSERT_TRUE(refreshed);
    EXPECT_NE(*refreshed, QStringLiteral("mine"));
    EXPECT_EQ(settingsStore->encodedConfig(), refreshed);
    // Neither saving nor reading the text asked the service; the refresh made the single request.
    EXPECT_EQ(configRequests(), 1u);

    // Asks again although the copy was refreshed a moment ago, and gets the same text because the
    // backend's configuration has not changed.
    EXPECT_EQ(drive(provider->fetchConfig(true, false)), refreshed);
    EXPECT_EQ(configRequests(), 2u);
}

// Going over quota makes the configuration stale: fetched at once while the tunnel is down,
// else at the next start once it is.
TEST_F(MembershipConfigTest, OverQuotaRefreshesTheConfigurationWhenTheTunnelAllows) {
    // A known text, so that a replaced configuration can be told from a kept one.
    drive(provider->saveConfig(QStringLiteral("before")));
    ASSERT_TRUE(apply(Json{{"status", "active"}, {"expired_at", "2099-01-01T00:00:00Z"}, {"usage", usage(true)}}));
    drain();
    EXPECT_EQ(configRequests(), 1u);
    EXPECT_NE(settingsStore->encodedConfig(), QStringLiteral("before"));

    // Returns the account to within its quota, so the next apply is once more a change to over
    // quota. The configuration is reset to the known text as well.
    ASSERT_TRUE(apply(Json{{"status", "active"}, {"usage", usage(false)}}));
    drive(provider->saveConfig(QStringLiteral("before")));
    tunnel.state = TunnelStatus::started;
    ASSERT_TRUE(apply(Json{{"status", "active"}, {"usage", usage(true)}}));
    drain();
    EXPECT_EQ(configRequests(), 1u) << "fetched while the tunnel was up";
    EXPECT_TRUE(provider->configStale());
    // The copy is marked stale at this point, yet it is handed out without a request for as long
    // as the tunnel runs.
    EXPECT_EQ(drive(provider->getConfig()), QStringLiteral("before")) << "a running tunnel keeps its configuration";

    tunnel.state = TunnelStatus::stopped;
    const auto config = drive(provider->getConfig());
    // One request from the first part and one from this call, which also clears the stale mark.
    EXPECT_EQ(configRequests(), 2u);
    EXPECT_NE(config, QStringLiteral("before"));
    EXPECT_FALSE(provider->configStale());
}

TEST_F(MembershipConfigTest, MembershipIsAppliedAndKeptAsTheLastGoodCopy) {
    ASSERT_TRUE(apply(Json{{"id", 3}, {"status", "active"}, {"expired_at", "2099-01-01T00:00:00Z"}, {"paid", true}}));
    EXPECT_EQ((*provider->membership())["status"], "active");
    EXPECT_TRUE(provider->membershipExpiry());
    EXPECT_EQ((*provider->currentUser())["is_membership"], true);
    EXPECT_EQ(settingsStore->membershipExpiredAt(), QStringLiteral("2099-01-01T00:00:00Z"));

    // Only an expiry that is present has to be readable: the quota test above applies a membership
    // without one and succeeds.
    EXPECT_FALSE(apply(Json{{"status", "active"}, {"expired_at", "soon"}})) << "an unreadable expiry is a format error";
    // A status that is not a text is refused here, while the restore below accepts it from the
    // cache and treats the user as no member.
    EXPECT_FALSE(apply(Json{{"status", 5}}));
}

// `member` needs an active status and an expiry still to come, while `running` depends on the
// expiry alone. A cancelled membership until 2099 is therefore running without making the user a
// member, and an active one without an expiry is neither.
struct CacheCase {
    const char* name;
    Json cached;
    const char* expiredAt;  // none when null
    bool member;
    bool running;
};

class RestoreCacheTest : public MembershipConfigTest, public testing::WithParamInterface<CacheCase> {};

TEST_P(RestoreCacheTest, RestoresTheCopyAndItsExpiry) {
    const auto& c = GetParam();
    Json cached = c.cached;
    if (c.expiredAt) cached["expired_at"] = c.expiredAt;
    // Written straight to the settings store, so the provider learns of it only through the
    // restore.
    ASSERT_TRUE(drive(settingsStore->saveMembership(cached)));
    provider->restoreMembershipFromCache();
    // The copy is restored even when it has ended or its status is unusable; only what is derived
    // from it differs.
    ASSERT_TRUE(provider->membership());
    EXPECT_EQ((*provider->currentUser()).value("is_membership", false), c.member);
    EXPECT_EQ(provider->membershipExpiry().has_value(), c.running);
}

INSTANTIATE_TEST_SUITE_P(Cache, RestoreCacheTest,
    testing::Values(CacheCase{"running", Json{{"status", "active"}}, "2099-01-01T00:00:00Z", true, true},
                    CacheCase{"ended", Json{{"status", "active"}}, "2001-01-01T00:00:00Z", false, false},
                    CacheCase{"not_active", Json{{"status", "cancelled"}}, "2099-01-01T00:00:00Z", false, true},
                    // A status of the wrong kind once threw out of the restore.
                    CacheCase{"status_not_a_text", Json{{"status", 5}}, "2099-01-01T00:00:00Z", false, true},
                    CacheCase{"without_expiry", Json{{"status", "active"}}, nullptr, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ZoneCase {
    const char* name;
    bool overQuota;
    const char* zone;
    bool automatic;
    const char* label;
};

class SelectZoneTest : public MembershipConfigTest, public testing::WithParamInterface<ZoneCase> {};

TEST_P(SelectZoneTest, FallsBackToAutoForRestrictedCountries) {
    const auto& c = GetParam();
    ASSERT_TRUE(apply(Json{{"status", "active"}, {"usage", usage(c.overQuota)}}));
    // Lets any configuration fetch started by the over quota apply finish before the zone is
    // chosen.
    drain();
    provider->selectZone(QString::fromLatin1(c.zone));
    EXPECT_EQ(provider->isAutoZone(), c.automatic);
    EXPECT_EQ(provider->selectedZoneLabel(), QString::fromLatin1(c.label));
    drain();
    // The automatic zone is stored as no zone at all. A named one is stored by its label, so
    // "FR_Auto" is kept as "FR".
    EXPECT_EQ(settingsStore->selectedZone(), c.automatic ? std::nullopt : std::optional<QString>(QString::fromLatin1(c.label)));
    EXPECT_EQ(provider->isCountryRestricted(QStringLiteral("FR")), c.overQuota);
    EXPECT_FALSE(provider->isCountryRestricted(QStringLiteral("DE")));
}

// A group such as "FR_Auto" is judged by its country: within quota it selects FR, over quota it
// falls back to Auto just as plain "FR" does.
INSTANTIATE_TEST_SUITE_P(Zones, SelectZoneTest,
    testing::Values(ZoneCase{"country", false, "FR", false, "FR"},
                    ZoneCase{"smart_is_auto", false, "Smart", true, "Auto"},
                    ZoneCase{"country_auto_group", false, "FR_Auto", false, "FR"},
                    ZoneCase{"allowed_over_quota", true, "DE", false, "DE"},
                    ZoneCase{"restricted_over_quota", true, "FR", true, "Auto"},
                    ZoneCase{"restricted_auto_group", true, "FR_Auto", true, "Auto"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::test
