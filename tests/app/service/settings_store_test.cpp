/*
 * Checks how user settings and cached service data are loaded, saved and cleared, over a
 * preference store in a temporary folder, a substitute secret store and a virtual clock. put()
 * plants raw values, load() builds a SettingsStore that reads them, and run() waits for its
 * asynchronous calls. The tests then look at the object and at the raw keys beneath it. A second
 * load() over the same stores plays a restart, since it sees only what was persisted.
 */
#include "app/service/api_transport.h"
#include "app/service/key_value_store.h"
#include "app/service/network_manager.h"
#include "app/service/settings_store.h"
#include "tests/app/service/memory_secret_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// The prefix must match the one SettingsStore writes under. With a different one, the checks that
// a key is absent would pass without proving anything.
QString key(const char* name) { return QStringLiteral("tarbeck.quillmoor.v1.") + QLatin1String(name); }

class SettingsStoreTest : public testing::Test {
protected:
    // The clock is installed before anything that may ask for the time is built; store, network
    // and transport follow, each built from the one before.
    void SetUp() override {
        Clock::setInstance(&clock);
        store = std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/p.sqlite")));
        network = std::make_unique<NetworkManager>(*store, DiscoverySettings{});
        transport = std::make_unique<ApiTransport>(*network);
    }
    // Uninstalls the clock while it still exists; it is a member and dies with the fixture.
    void TearDown() override { Clock::setInstance(nullptr); }

    std::unique_ptr<SettingsStore> load() {
        auto settings = std::make_unique<SettingsStore>(*store, *transport, &secrets);
        // Loading must be finished when the constructor returns, because the tests read the
        // settings at once without waiting for ready().
        EXPECT_TRUE(settings->ready().isDone());
        return settings;
    }
    template <typename T>
    T run(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
    // A failed assertion here leaves only this helper: the test is marked as failed but runs on.
    void put(const char* name, const QString& value) { ASSERT_TRUE(run(store->setString(key(name), value))); }

    // Destruction runs in reverse order, so the transport goes before the network, the network
    // before the store, and the store before the folder holding its file. The clock goes last.
    VirtualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<ApiTransport> transport;
    test::MemorySecretStore secrets;
};

TEST_F(SettingsStoreTest, FreshInstallLoadsDefaults) {
    const auto settings = load();
    EXPECT_EQ(settings->themeMode(), ThemeMode::system);
    EXPECT_FALSE(settings->locale());
    EXPECT_FALSE(settings->isGlobalRouteMode());
    EXPECT_FALSE(settings->selectedZone());
    EXPECT_TRUE(settings->ticketLastSeen().isEmpty());
    // With no membership stored there is no expiry date, and that counts as expired.
    EXPECT_TRUE(settings->isMembershipExpired());
}

TEST_F(SettingsStoreTest, LoadsStoredChoicesAndDropsMisshapenCopies) {
    // A theme planted by itself is not taken over on load. One set through setThemeMode() does
    // survive a reload, as ClearingKeepsTheUsersChoices shows.
    put("theme_mode", QStringLiteral("ThemeMode.dark"));
    ASSERT_TRUE(run(store->setBool(key("route_mode_global"), true)));
    put("app_language", QStringLiteral("zh_SG"));
    // Valid JSON of the wrong shape, an object in place of a list: it is ignored and does not
    // disturb the loading of the other keys.
    put("server_list", QStringLiteral(R"({"not":"a list"})"));
    put("cached_membership", QStringLiteral(R"({"plan":"m"})"));
    put("support_ticket_last_seen", QStringLiteral(R"({"1":"2024-01-01T00:00:00Z","2":5})"));
    const auto settings = load();
    EXPECT_EQ(settings->themeMode(), ThemeMode::system) << "no theme preference was recorded";
    EXPECT_TRUE(settings->isGlobalRouteMode());
    // Loading also hands the route mode on to the transport, without a call to
    // setGlobalRouteMode().
    EXPECT_TRUE(transport->routeModeGlobal());
    EXPECT_EQ(settings->locale(), (SettingsLocale{QStringLiteral("zh"), QStringLiteral("SG")}));
    EXPECT_FALSE(settings->storedServerList());
    EXPECT_TRUE(settings->hasCachedMembership());
    // The number 5 in the stored map is kept as the text "5", not dropped.
    EXPECT_EQ(settings->ticketLastSeen().value(QStringLiteral("2")), QStringLiteral("5"));
}

TEST_F(SettingsStoreTest, LocaleTags) {
    EXPECT_EQ(parseLocale(QStringLiteral("pt")), (SettingsLocale{QStringLiteral("pt"), QString()}));
    // Only the first two parts count, and their case is left as it is.
    EXPECT_EQ(parseLocale(QStringLiteral("a_B_c")), (SettingsLocale{QStringLiteral("a"), QStringLiteral("B")}));
    // Outdated codes are replaced when the tag is built: iw becomes he, DD becomes DE, in becomes
    // id and BU becomes MM.
    EXPECT_EQ(localeTagOf({QStringLiteral("iw"), QStringLiteral("DD")}), QStringLiteral("he_DE"));
    EXPECT_EQ(localeTagOf({QStringLiteral("in"), QString()}), QStringLiteral("id"));
    EXPECT_EQ(localeTagOf({QStringLiteral("my"), QStringLiteral("BU")}), QStringLiteral("my_MM"));
}

TEST_F(SettingsStoreTest, FiveQuickTapsShowTheServiceLog) {
    auto settings = load();
    // Four taps, one short of the five needed. The clock moves 1 s after the last of them and 2 s
    // more below, so that tap is 3 s old when the next one comes, past the 2 s timer.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(run(settings->registerLogTap()));
        clock.advance(1s);
    }
    clock.advance(2s);  // the pause resets the count
    ASSERT_TRUE(run(settings->registerLogTap()));
    EXPECT_EQ(settings->logTapCount(), 1);
    EXPECT_FALSE(settings->showServiceLogs());
    // One tap already counts, and four more at the same instant make five.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(run(settings->registerLogTap()));
    EXPECT_TRUE(settings->showServiceLogs());
    EXPECT_EQ(store->getBool(key("show_service_logs")), true);

    ASSERT_TRUE(run(settings->clearAllCaches()));
    EXPECT_FALSE(settings->showServiceLogs());
    // The clock has not moved since the fifth tap, so the count has not run out and a single tap
    // is enough to show the log again.
    ASSERT_TRUE(run(settings->registerLogTap()));
    EXPECT_TRUE(settings->showServiceLogs()) << "the count survives clearing until the 2 s timer";
}

TEST_F(SettingsStoreTest, ConfigTimeMovesOnlyWhenTheTextChanges) {
    auto settings = load();
    ASSERT_TRUE(run(settings->saveConfig(QStringLiteral("abc"))));
    const auto first = store->getInt(key("encoded_config_saved_at"));
    clock.advance(1h);
    ASSERT_TRUE(run(settings->saveConfig(QStringLiteral("abc"))));
    EXPECT_EQ(store->getInt(key("encoded_config_saved_at")), first);
    ASSERT_TRUE(run(settings->saveConfig(QStringLiteral("abd"))));
    // The time is stored in milliseconds and the virtual clock moved just once, by 1 h = 3,600,000
    // ms, so the difference is exact.
    EXPECT_EQ(store->getInt(key("encoded_config_saved_at")), *first + 3'600'000);
}

// The configuration holds node passwords; it once lay in the preferences file.
TEST_F(SettingsStoreTest, EngineConfigurationLivesInTheSecretStore) {
    // Loading moves a text found under the preference key: the setting has it, the secret store
    // holds it and the preference is gone, all by the time load() returns.
    put("encoded_config", QStringLiteral("from an earlier build"));
    auto settings = load();
    EXPECT_EQ(settings->encodedConfig(), QStringLiteral("from an earlier build"));
    EXPECT_FALSE(store->contains(key("encoded_config"))) << "the earlier copy stayed in the preferences";
    EXPECT_EQ(secrets.secrets().value(QStringLiteral("encoded_config")), QStringLiteral("from an earlier build"));

    ASSERT_TRUE(run(settings->saveConfig(QStringLiteral("node password"))));
    EXPECT_FALSE(store->contains(key("encoded_config")));
    // Only the text goes to the secret store; the time of saving stays an ordinary preference.
    EXPECT_TRUE(store->contains(key("encoded_config_saved_at")));
    EXPECT_EQ(load()->encodedConfig(), QStringLiteral("node password"));

    ASSERT_TRUE(run(settings->clearAllCaches()));
    // Clearing has to reach the secret store as well. Looking at the preferences alone would not
    // reveal a leftover, because saveConfig() does not put the text there.
    EXPECT_FALSE(secrets.secrets().contains(QStringLiteral("encoded_config")));
    EXPECT_FALSE(load()->encodedConfig());
}

TEST_F(SettingsStoreTest, MembershipKeepsThePreviousExpiry) {
    auto settings = load();
    ASSERT_TRUE(run(settings->saveMembership(Json{{"expired_at", "2099-01-01T00:00:00Z"}})));
    // This membership carries no expiry date, so the one saved before it stays in force.
    ASSERT_TRUE(run(settings->saveMembership(Json{{"plan", "m"}})));
    EXPECT_EQ(settings->membershipExpiredAt(), QStringLiteral("2099-01-01T00:00:00Z"));
    EXPECT_FALSE(settings->isMembershipExpired());
    // Unlike a missing date, an unreadable one does not fall back on the earlier date: the
    // membership counts as expired.
    ASSERT_TRUE(run(settings->saveMembership(Json{{"expired_at", "soon"}})));
    EXPECT_TRUE(settings->isMembershipExpired());
}

TEST_F(SettingsStoreTest, LegalDocumentsMustBeComplete) {
    auto settings = load();
    EXPECT_FALSE(run(settings->saveLegalDocuments(Json::array())));
    // A text of nothing but spaces counts as missing, and a refused save leaves the store
    // untouched.
    EXPECT_FALSE(run(settings->saveLegalDocuments(Json::parse(R"([{"user_agreement":"u","privacy_policy":"  "}])"))));
    EXPECT_FALSE(store->contains(key("legal_documents")));
    // One complete entry is enough. The stray 3 is skipped, so loading gives one document, and the
    // hash " h1 " is stored trimmed as "h1".
    EXPECT_TRUE(run(settings->saveLegalDocuments(Json::parse(R"([{"user_agreement":"u","privacy_policy":"p","hash":" h1 "}, 3])"))));
    EXPECT_EQ(store->getString(key("legal_documents_hash")), QStringLiteral("h1"));
    EXPECT_EQ(run(settings->loadLegalDocuments())->size(), 1u);
}

// Written with co_await in both arms of a conditional, these removals once did not happen.
TEST_F(SettingsStoreTest, EmptyHashAndSystemLanguageRemoveTheirKeys) {
    auto settings = load();
    ASSERT_TRUE(run(settings->setLanguage(QStringLiteral("de"))));
    ASSERT_TRUE(store->contains(key("app_language")));
    ASSERT_TRUE(run(settings->setLanguage(std::nullopt)));
    EXPECT_FALSE(store->contains(key("app_language")));
    EXPECT_FALSE(settings->locale());
    EXPECT_FALSE(load()->locale()) << "the language did not follow the system again after a restart";

    ASSERT_TRUE(run(settings->saveLegalDocuments(Json::parse(R"([{"user_agreement":"u","privacy_policy":"p","hash":"h1"}])"))));
    ASSERT_TRUE(store->contains(key("legal_documents_hash")));
    // The blank hash is empty once trimmed. Its key must then go, or the hash of the earlier
    // documents would remain beside the new ones.
    ASSERT_TRUE(run(settings->saveLegalDocuments(Json::parse(R"([{"user_agreement":"u","privacy_policy":"p","hash":" "}])"))));
    EXPECT_FALSE(store->contains(key("legal_documents_hash")));
}

TEST_F(SettingsStoreTest, TicketSeenOnlyMovesForward) {
    auto settings = load();
    // Times with and without a trailing Z can be compared with each other, and the stored text
    // stays as it was passed in. Neither an earlier time nor an unreadable one replaces it.
    run(settings->markTicketSeen(QStringLiteral("9"), QStringLiteral("2024-05-01T10:00:00")));
    run(settings->markTicketSeen(QStringLiteral("9"), QStringLiteral("2024-04-01T10:00:00Z")));
    EXPECT_EQ(settings->ticketLastSeen().value(QStringLiteral("9")), QStringLiteral("2024-05-01T10:00:00"));
    run(settings->markTicketSeen(QStringLiteral("9"), QStringLiteral("garbage")));
    EXPECT_EQ(settings->ticketLastSeen().value(QStringLiteral("9")), QStringLiteral("2024-05-01T10:00:00"));
}

TEST_F(SettingsStoreTest, ClearingKeepsTheUsersChoices) {
    auto settings = load();
    ASSERT_TRUE(run(settings->setThemeMode(ThemeMode::dark)));
    ASSERT_TRUE(run(settings->setLanguage(QStringLiteral("de"))));
    run(settings->setGlobalRouteMode(true));
    ASSERT_TRUE(run(settings->saveSelectedZone(QStringLiteral("DE"))));
    ASSERT_TRUE(run(settings->saveConfig(QStringLiteral("cfg"))));
    ASSERT_TRUE(run(settings->saveMembership(Json{{"plan", "m"}})));
    ASSERT_TRUE(run(settings->saveReferralStats(Json{{"n", 1}})));
    run(settings->markTicketSeen(QStringLiteral("1"), QStringLiteral("2024-01-01T00:00:00Z")));

    ASSERT_TRUE(run(settings->clearAllCaches()));

    // The referral statistics survive too, although their key calls them cached.
    for (const char* kept : {"theme_mode", "app_language", "route_mode_global", "support_ticket_last_seen", "cached_referral_stats"}) {
        EXPECT_TRUE(store->contains(key(kept))) << kept;
    }
    // The configuration's key would be absent here in any case, since saveConfig() uses the secret
    // store; the reload below is what shows that the text is gone.
    for (const char* gone : {"selected_zone", "encoded_config", "cached_membership", "show_service_logs"}) {
        EXPECT_FALSE(store->contains(key(gone))) << gone;
    }
    const auto reloaded = load();
    EXPECT_EQ(reloaded->themeMode(), ThemeMode::dark);
    EXPECT_FALSE(reloaded->encodedConfig());
}

}  // namespace
}  // namespace qm
