/*
 * Drives the bridge through its method channel against a scripted set of VPN configurations and
 * checks the answer together with its side effects: log lines, values in the shared suite, and
 * which configurations were saved, made or started. A test first fills `preferences`, then calls
 * `makeBridge`, and mostly plants its failures after that, so they meet the call under test and
 * not the construction. `answerOf` serves calls that finish by themselves; a call that may wait on
 * the clock is started with `call` and driven by `settle` and `clock.advance`.
 */
#include "host_fixture.h"
#include "platform/foundation/user_defaults.h"

// The roads of "startTlx" that the first-start and reconnect tests do not take: failures at
// each step of finding, refreshing or creating our configuration, and the stored status.
namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Both keys are spelled out here and not taken from the bridge, so renaming one there makes these
// tests fail.
const QString kStatusKey = QStringLiteral("com.tarbeck.quillmoor.status");
const QString kConfigKey = QStringLiteral("com.tarbeck.quillmoor.config");

class StartChainTest : public CoreBridgeFixture {
protected:
    // Reads the stored values directly and not through the bridge, so a test sees what was written
    // even when the call answered an error.
    std::shared_ptr<foundation::UserDefaults> suite() const { return foundation::UserDefaults::suite(kAppExtensionAppGroup); }
    bool logged(const QString& line) const { return logs.lines().contains(line); }
};

// What the connection reports and what the suite holds before the start, and what must be left in
// the suite while the start is still under way.
struct StaleCase {
    const char* name;
    VpnStatus status;
    const char* stored;
    std::optional<const char*> left;  // none: the key is gone
};

// Clearing needs two things at once: an in-between text and a connection that is down. The third
// row breaks the first condition and the fourth the second, and either is enough to keep the text.
const StaleCase kStale[] = {
    {"StartingWhileDownIsCleared", VpnStatus::Disconnected, "STARTING", std::nullopt},
    {"StoppingWhileInvalidIsCleared", VpnStatus::Invalid, "STOPPING", std::nullopt},
    {"StartedWhileDownStays", VpnStatus::Disconnected, "STARTED", "STARTED"},
    {"StartingWhileConnectedStays", VpnStatus::Connected, "STARTING", "STARTING"},
};

class StaleStatusTest : public StartChainTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleStatusTest, OnlyInBetweenStatesOfADownConnectionAreCleared) {
    const StaleCase& c = GetParam();
    auto ours = preferences.add(providerId(false));
    ours->fake().setStatus(c.status);
    makeBridge(false);
    // Planted after the bridge exists, so nothing done during its construction can have removed
    // the text.
    suite()->setValue(kStatusKey, QString::fromUtf8(c.stored));
    // `call` and not `answerOf`: with a connected configuration the answer does not come until the
    // clock is advanced below.
    auto answer = call(QStringLiteral("startTlx"), startArguments());
    settle();
    // Read before the connection settles: a connected one is stopped and waited for.
    const auto left = suite()->string(kStatusKey);
    // An absent key and an empty text are different results here; `std::nullopt` matches only the
    // absent key.
    EXPECT_EQ(left, c.left ? std::optional(QString::fromUtf8(*c.left)) : std::nullopt);
    EXPECT_EQ(logged(QStringLiteral("[CoreBridge] Clearing stale status: ") + QString::fromUtf8(c.stored)), !c.left);
    // Virtual time, enough to end the wait for the connected case. Only the arrival of an answer
    // is checked, since the rows differ in how the start goes on.
    clock.advance(5100ms);
    settle();
    EXPECT_TRUE(answer.isDone());
}

// The case name becomes part of the test's name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Status, StaleStatusTest, testing::ValuesIn(kStale), [](const auto& info) { return std::string(info.param.name); });

// A failed load must not be taken for an empty store, because an empty store leads to a new
// configuration being created.
TEST_F(StartChainTest, FailingToLoadAllConfigurationsIsAManagerInitError) {
    makeBridge(false);
    preferences.loadAllError = failure(QStringLiteral("store unreadable"));
    const MethodResult answer = answerOf(QStringLiteral("startTlx"), startArguments());
    EXPECT_EQ(answer.error().code, QStringLiteral("MANAGER_INIT_ERROR"));
    EXPECT_EQ(answer.error().message, QStringLiteral("store unreadable"));
    EXPECT_TRUE(logged(QStringLiteral("Error loading service manager: store unreadable")));
    EXPECT_TRUE(preferences.made.empty()) << "nothing is created after a failed load";
}

// A fresh configuration that cannot be saved or reloaded fails the start, after the leftovers
// were removed; nothing is cached, so status and stop see no configuration.
TEST_F(StartChainTest, CreationThatCannotSaveOrReloadIsAManagerInitError) {
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "save");
        // The preferences outlive the bridge, so the second round has to begin without the
        // configurations of the first.
        preferences.saved.clear();
        preferences.made.clear();
        preferences.add(QStringLiteral("com.example.other"));
        // A new bridge for each round, so that a manager cached in the first could not hide a
        // failure in the second.
        bridge.reset();
        makeBridge(false);
        // Every manager made from now on fails the step under test.
        preferences.onMade = [reload](FakeManager& made) {
            (reload ? made.loadError : made.saveError) = failure(QStringLiteral("denied"));
        };
        const MethodResult answer = answerOf(QStringLiteral("startTlx"), startArguments());
        // The hook is dropped as soon as the start has answered, so it acts on that call alone.
        preferences.onMade = {};
        EXPECT_EQ(answer.error().code, QStringLiteral("MANAGER_INIT_ERROR"));
        EXPECT_EQ(answer.error().message, QStringLiteral("denied"));
        EXPECT_TRUE(logged(reload ? QStringLiteral("[CoreBridge] Error reloading manager: denied")
                                  : QStringLiteral("[CoreBridge] Error saving Service manager: denied")));
        EXPECT_EQ(answerOf(QStringLiteral("stopTlx")).error().code, QStringLiteral("NO_MANAGER"));
    }
}

TEST_F(StartChainTest, FailedRefreshFallsBackToAFreshConfigurationAndKeepsTheOld) {
    auto ours = preferences.add(providerId(false));
    makeBridge(false);
    // This fails one configuration's reload, not the loading of the whole list: ours is still
    // found, and only its refresh goes wrong.
    ours->loadError = failure(QStringLiteral("stale"));
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).value(), Value(true));
    EXPECT_TRUE(logged(QStringLiteral("[CoreBridge] Error refreshing configuration: stale")));
    EXPECT_TRUE(logged(QStringLiteral("[CoreBridge] Falling back to creating fresh configuration")));
    // The old configuration keeps index 0 and the fresh one follows it, which is why `fake(1)`
    // below is the one expected to have started.
    ASSERT_EQ(preferences.saved.size(), 2);
    EXPECT_EQ(preferences.saved.first(), ours);
    EXPECT_TRUE(ours->fake().starts.empty());
    EXPECT_EQ(preferences.fake(1)->fake().starts.size(), 1u) << "the fresh one was started";
}

// The failing configuration comes first on purpose: if the removal stopped at the first error,
// `other` would survive and three configurations would be saved instead of two.
TEST_F(StartChainTest, AFailedLeftoverRemovalIsLoggedAndTheCreationGoesOn) {
    auto stuck = preferences.add(QStringLiteral("com.example.stuck"));
    auto other = preferences.add(QStringLiteral("com.example.other"));
    stuck->removeError = failure(QStringLiteral("in use"));
    makeBridge(false);
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).value(), Value(true));
    EXPECT_TRUE(logged(QStringLiteral("[CoreBridge] Found 2 leftover VPN configuration(s), removing them")));
    EXPECT_TRUE(logged(QStringLiteral("[CoreBridge] Error removing old configuration: in use")));
    ASSERT_EQ(preferences.saved.size(), 2);
    EXPECT_EQ(preferences.saved.first(), stuck) << "the one that could not be removed stays";
    // The count alone would also fit `stuck` and `other` with nothing created, so the last entry
    // is checked as well.
    EXPECT_NE(preferences.saved.last(), other);
    EXPECT_EQ(preferences.fake(1)->protocolConfiguration()->providerBundleIdentifier, providerId(false));
}

TEST_F(StartChainTest, OfTwoConfigurationsOfOursTheFirstIsRefreshedAndTheOtherLeftAlone) {
    auto first = preferences.add(providerId(false));
    auto second = preferences.add(providerId(false));
    makeBridge(false);
    // The baseline is taken after the bridge is made, so only saves caused by the start are
    // counted.
    const int secondSaves = second->saves;
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).value(), Value(true));
    EXPECT_EQ(first->fake().starts.size(), 1u);
    EXPECT_TRUE(second->fake().starts.empty());
    EXPECT_EQ(second->saves, secondSaves);
    EXPECT_EQ(preferences.saved.size(), 2);
    EXPECT_TRUE(preferences.made.empty());
}

TEST_F(StartChainTest, AnEmptyConfigurationTextStillStartsAndIsStored) {
    makeBridge(false);
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments(QString())).value(), Value(true));
    // `string` gives an optional, so this passes only if the key is present; a configuration that
    // was never stored would not equal an empty text.
    EXPECT_EQ(suite()->string(kConfigKey), QString());
    ASSERT_EQ(preferences.saved.size(), 1);
    EXPECT_EQ(preferences.fake(0)->fake().starts.size(), 1u);
}

// A refused start takes nothing back: the configuration text stays, while the status ends as
// STOPPED and not in an in-between state.
TEST_F(StartChainTest, ConfigurationIsStoredAlsoWhenTheStartIsRefused) {
    auto ours = preferences.add(providerId(false));
    ours->fake().startError = failure(QStringLiteral("refused"));
    makeBridge(false);
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments(QStringLiteral("{\"n\":1}"))).error().code, QStringLiteral("START_ERROR"));
    EXPECT_EQ(suite()->string(kConfigKey), QStringLiteral("{\"n\":1}"));
    EXPECT_EQ(suite()->string(kStatusKey), QStringLiteral("STOPPED"));
}

TEST_F(StartChainTest, ASecondListenerReplacesTheFirstAndAloneGetsTheStatus) {
    auto ours = preferences.add(providerId(false));
    ours->fake().setStatus(VpnStatus::Connected);
    makeBridge(false);
    auto first = listen();
    // Lets the first listener receive its status before it is replaced; `first` then stays in
    // scope, so its later silence comes from the replacement and not from being dropped.
    settle();
    std::vector<QString> second;
    auto replacing = status.listen({[&second](const Value& event) { second.push_back(*event.value(QStringLiteral("data")).string()); }});
    settle();
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("STARTED")});
    EXPECT_EQ(second, std::vector<QString>{QStringLiteral("STARTED")}) << "the new listener gets a fresh status";
    ours->fake().setStatus(VpnStatus::Disconnecting);
    settle();
    EXPECT_EQ(events.size(), 1u) << "the replaced listener hears nothing more";
    EXPECT_EQ(second, (std::vector<QString>{QStringLiteral("STARTED"), QStringLiteral("STOPPING")}));
}

TEST_F(StartChainTest, WithoutAnAppGroupContainerTheLogPathIsAnErrorAndTheRuleFolderNull) {
    // A file where the containers' root should be: no container can be made.
    writeFile(m_dir.filePath(QStringLiteral("blocked")), "x");
    // The path runs through a regular file, so creating the folder fails for every user, root
    // included, which a read-only folder would not ensure.
    qputenv("QM_GROUP_CONTAINERS", m_dir.filePath(QStringLiteral("blocked/groups")).toUtf8());
    makeBridge(false);
    const MethodResult path = answerOf(QStringLiteral("getLogFilePath"));
    EXPECT_EQ(path.error().code, QStringLiteral("NO_APP_GROUP"));
    EXPECT_EQ(path.error().message, QStringLiteral("Failed to get App Group container"));
    EXPECT_EQ(answerOf(QStringLiteral("getRuleSetDir")).value(), Value());
}

}  // namespace
}  // namespace qm::test
