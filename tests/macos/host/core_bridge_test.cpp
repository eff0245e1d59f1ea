/*
 * Exercises the bridge through App's channels: the replies to calls, the status events, and what a
 * start does to the saved configurations. Tests script the fake preferences first, since
 * makeBridge() already loads and adopts from them, then send calls and turn the event loop. Where
 * a start has to wait for the tunnel to go down or for a delay, the test advances the virtual
 * clock and settles again. The checks look at both ends: the answer App gets and what the fakes
 * recorded.
 */
#include "host_fixture.h"
#include "method_contract.h"
#include "platform/foundation/user_defaults.h"

#include <QThread>

#include <thread>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Kind = MethodResult::Kind;

// Replies with nothing saved in the system. A start wants a map with "config" as text, so a list,
// an empty map and the number 5 fail alike. Stopping without a configuration is an error, while
// asking for the status is not and answers STOPPED.
const MethodCase kContract[] = {
    {"CheckPermission", "checkTlxPermission", {}, Kind::Success, true, "", ""},
    {"RequestPermission", "requestTlxPermission", Value::List{}, Kind::Success, true, "", ""},
    {"StartWithoutArguments", "startTlx", {}, Kind::Error, {}, "INVALID_ARGS", "Configuration is required"},
    {"StartWithAList", "startTlx", Value::List{"x"}, Kind::Error, {}, "INVALID_ARGS", "Configuration is required"},
    {"StartWithANumber", "startTlx", Value::Map{{"config", 5}}, Kind::Error, {}, "INVALID_ARGS", "Configuration is required"},
    {"StartWithAnEmptyMap", "startTlx", Value::Map{}, Kind::Error, {}, "INVALID_ARGS", "Configuration is required"},
    {"StopWithoutConfiguration", "stopTlx", {}, Kind::Error, {}, "NO_MANAGER", "Veltrax manager not initialized"},
    {"StatusWithoutConfiguration", "getTlxStatus", {}, Kind::Success, "STOPPED", "", ""},
    {"DistributionChannel", "getDistributionChannel", {}, Kind::Success, "appstore", "", ""},
    {"SelectOutbound", "selectOutbound", Value::Map{{"groupTag", "DomesticSplit"}, {"outboundTag", "Proxy"}}, Kind::NotImplemented, {}, "", ""},
};

// Joins the bridge fixture with one table row as the parameter; each row runs as a test of its own
// with a new fixture.
class CoreContractTest : public CoreBridgeFixture, public testing::WithParamInterface<MethodCase> {};

// No configuration is added before the bridge is made, which the NO_MANAGER and STOPPED rows
// depend on.
TEST_P(CoreContractTest, AnswersAsAgreed) {
    makeBridge(false);
    const MethodCase& c = GetParam();
    expectAgreedAnswer(answerOf(QString::fromUtf8(c.method), c.arguments), c);
}

INSTANTIATE_TEST_SUITE_P(Core, CoreContractTest, testing::ValuesIn(kContract), [](const auto& info) { return std::string(info.param.name); });

// The system-extension packaging reports "direct" where the table above expects "appstore" from
// the other one.
TEST_F(CoreBridgeFixture, PathsLieInTheHostsGroupContainer) {
    makeBridge(true);
    EXPECT_EQ(answerOf(QStringLiteral("getDistributionChannel")).value(), Value("direct"));
    const QString container = m_dir.filePath(QStringLiteral("groups/QM7RT4ZK2W.group.com.tarbeck.quillmoor"));
    EXPECT_EQ(answerOf(QStringLiteral("getLogFilePath")).value(), Value(container + QStringLiteral("/debug.log")));
    const Value rules = answerOf(QStringLiteral("getRuleSetDir")).value();
    EXPECT_EQ(rules, Value(container + QStringLiteral("/working/rules")));
    // The test never makes this folder, so it has to exist by the time its path is answered.
    EXPECT_TRUE(QDir(*rules.string()).exists());
    // Asking again, with the folder now there, must give the same path.
    EXPECT_EQ(answerOf(QStringLiteral("getRuleSetDir")).value(), rules);
}

// In this packaging the configuration travels through the app group's defaults: the tunnel is
// started without options, and the protocol carries no copy.
TEST_F(CoreBridgeFixture, FirstStartCreatesSavesAndStartsOurConfiguration) {
    makeBridge(false);
    auto subscription = listen();
    settle();
    EXPECT_TRUE(events.empty()) << "nothing to report before a configuration exists";

    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).value(), Value(true));
    ASSERT_EQ(preferences.saved.size(), 1);
    const auto ours = preferences.fake(0);
    EXPECT_EQ(ours->protocolConfiguration()->providerBundleIdentifier, providerId(false));
    EXPECT_FALSE(ours->protocolConfiguration()->providerConfiguration) << "no handoff in the app-extension packaging";
    EXPECT_EQ(ours->localizedDescription(), QStringLiteral("Quillmoor"));
    // A single nullopt entry means one start, made without options.
    EXPECT_EQ(ours->fake().starts, (std::vector<std::optional<QVariantMap>>{std::nullopt}));
    EXPECT_TRUE(logs.lines().contains(QStringLiteral("[CoreBridge] No existing configurations found, creating new one")));
    EXPECT_EQ(foundation::UserDefaults::suite(kAppExtensionAppGroup)->string(QStringLiteral("com.tarbeck.quillmoor.config")),
              QStringLiteral("{\"outbounds\":[]}"));

    // Both changes come before the loop turns, yet App gets two events in order: the bridge does
    // not merge them into the latest state.
    ours->fake().setStatus(VpnStatus::Connecting);
    ours->fake().setStatus(VpnStatus::Connected);
    settle();
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("STARTING"), QStringLiteral("STARTED")}));
}

// Reasserting is reported as STARTING. The listener is there before the bridge, and adoption at
// launch gives it one event.
TEST_F(CoreBridgeFixture, StatusIsSentOnListenAdoptionAndStatusCallOnly) {
    auto ours = preferences.add(providerId(false));
    ours->fake().setStatus(VpnStatus::Reasserting);
    auto subscription = listen();
    makeBridge(false);  // adopts the existing configuration at launch
    settle();
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("STARTING")});

    // A status call both answers and sends an event, so the count goes from 1 to 2.
    EXPECT_EQ(answerOf(QStringLiteral("getTlxStatus")).value(), Value("STARTING"));
    EXPECT_EQ(events.size(), 2u);

    // The status call reads the saved configurations again, finds ours gone and answers STOPPED
    // without an event. The bridge has then let go of it, which is why stopTlx answers NO_MANAGER.
    preferences.saved.clear();  // deleted in the system settings
    EXPECT_EQ(answerOf(QStringLiteral("getTlxStatus")).value(), Value("STOPPED"));
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(answerOf(QStringLiteral("stopTlx")).error().code, QStringLiteral("NO_MANAGER"));
}

// The fake only counts stop requests and stays Connected, so the first start has to wait until its
// limit.
TEST_F(CoreBridgeFixture, StartWhileConnectedStopsAndWaitsAtMostFiveSeconds) {
    auto ours = preferences.add(providerId(false));
    ours->fake().setStatus(VpnStatus::Connected);
    makeBridge(false);
    auto answer = call(QStringLiteral("startTlx"), startArguments());
    settle();
    EXPECT_EQ(ours->fake().stops, 1);
    // Nothing has started at 4.9 s, and the start is there at 4.9 + 0.4 = 5.3 s, which leaves room
    // for the last poll after the five-second limit.
    clock.advance(4900ms);
    settle();
    EXPECT_TRUE(ours->fake().starts.empty());
    clock.advance(400ms);
    settle();
    EXPECT_EQ(ours->fake().starts.size(), 1u) << "started anyway once the wait ran out";
    EXPECT_TRUE(answer.isDone());

    // Disconnecting: no stop request, and the start follows the first poll that sees it down.
    ours->fake().setStatus(VpnStatus::Disconnecting);
    auto second = call(QStringLiteral("startTlx"), startArguments());
    settle();
    // The tunnel goes down 300 ms into the wait and the start follows by 600 ms, far below five
    // seconds, so it was a poll and not the limit that released it.
    clock.advance(300ms);
    ours->fake().setStatus(VpnStatus::Disconnected);
    clock.advance(300ms);
    settle();
    EXPECT_EQ(ours->fake().stops, 1);
    EXPECT_EQ(ours->fake().starts.size(), 2u);
    EXPECT_TRUE(second.isDone());
}

// The bridge still holds a configuration the system no longer has. It stops that one, waits 500
// ms, removes the leftover of another provider and then creates its own.
TEST_F(CoreBridgeFixture, DeletedConfigurationIsDroppedAndLeftoversRemovedBeforeCreating) {
    auto ours = preferences.add(providerId(false));
    makeBridge(false);  // caches ours
    preferences.saved.clear();
    auto other = preferences.add(QStringLiteral("com.example.other"));
    auto answer = call(QStringLiteral("startTlx"), startArguments());
    settle();
    EXPECT_EQ(ours->fake().stops, 1);
    EXPECT_EQ(preferences.saved.size(), 1) << "nothing removed before the settle delay";
    clock.advance(500ms);
    settle();
    ASSERT_TRUE(answer.isDone());
    EXPECT_EQ(answer.value().value(), Value(true));
    // The count was 1 before the delay as well, with the leftover in place. The two checks after
    // this one show that the entry is now a different one, with our provider.
    ASSERT_EQ(preferences.saved.size(), 1);
    EXPECT_NE(preferences.saved.first(), other);
    EXPECT_EQ(preferences.saved.first()->protocolConfiguration()->providerBundleIdentifier, providerId(false));
}

TEST_F(CoreBridgeFixture, FailuresAnswerTheirCodes) {
    makeBridge(false);
    // A load error fails a start with the loader's own text, but the status call treats it as
    // having no configuration.
    preferences.loadAllError = failure(QStringLiteral("store unreadable"));
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).error().message, QStringLiteral("store unreadable"));
    EXPECT_EQ(answerOf(QStringLiteral("getTlxStatus")).value(), Value("STOPPED"));
    preferences.loadAllError.reset();

    auto ours = preferences.add(providerId(false));
    ours->fake().startError = failure(QStringLiteral("refused"));
    auto suite = foundation::UserDefaults::suite(kAppExtensionAppGroup);
    // Preset to a stale value, so the check below proves that a refused start writes STOPPED to
    // the shared defaults.
    suite->setValue(QStringLiteral("com.tarbeck.quillmoor.status"), QStringLiteral("STARTING"));
    const MethodResult refused = answerOf(QStringLiteral("startTlx"), startArguments());
    EXPECT_EQ(refused.error().code, QStringLiteral("START_ERROR"));
    EXPECT_EQ(refused.error().message, QStringLiteral("refused"));
    EXPECT_EQ(suite->string(QStringLiteral("com.tarbeck.quillmoor.status")), QStringLiteral("STOPPED"));

    // Only this manager fails to save. One made by makeManager() has its own saveError, which is
    // unset, so the fallback can succeed.
    ours->saveError = failure(QStringLiteral("cannot save"));
    preferences.made.clear();
    // The refresh fails, so a fresh configuration is created and the old one stays.
    ours->fake().startError.reset();
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).value(), Value(true));
    // Ours plus the new one: the failed save did not take ours off the list.
    EXPECT_EQ(preferences.saved.size(), 2);
}

// Starts run one after the other. Overlapping ones would both stop and start the same tunnel, and
// the order of their configurations would be left to chance.
TEST_F(CoreBridgeFixture, SecondStartWaitsForTheFirst) {
    auto ours = preferences.add(providerId(false));
    ours->fake().setStatus(VpnStatus::Connected);
    makeBridge(false);
    auto first = call(QStringLiteral("startTlx"), startArguments(QStringLiteral("first")));
    auto second = call(QStringLiteral("startTlx"), startArguments(QStringLiteral("second")));
    settle();
    // One load at launch and one for the first start. The second start would have made it three
    // had it not been held back.
    EXPECT_EQ(preferences.loads, 2) << "only the first chain (and the launch) loaded the configurations";
    clock.advance(5100ms);
    settle();
    EXPECT_TRUE(first.isDone());
    EXPECT_EQ(ours->fake().starts.size(), 1u);
    // The second start began its own wait only after the first was done, so it needs another full
    // five seconds.
    clock.advance(5100ms);
    settle();
    EXPECT_TRUE(second.isDone());
    EXPECT_EQ(ours->fake().starts.size(), 2u);
}

TEST_F(CoreBridgeFixture, PreferenceCompletionsFromAnotherThreadChangeTheBridgeOnTheMainThread) {
    auto ours = preferences.add(providerId(false));
    std::thread worker;
    // Holds a single thread: another load before join() would assign to a running std::thread,
    // which ends the program.
    preferences.deliverOnWorkerThread = [&](std::function<void()> deliver) { worker = std::thread(deliver); };
    makeBridge(false);
    auto subscription = listen();
    // After the join the completion has surely run on the worker, and still no event has arrived:
    // its effect waits for the main loop to turn in settle().
    worker.join();
    EXPECT_TRUE(events.empty());
    settle();
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("STOPPED")}) << "the adoption ran once back on the main thread";
}

// In this packaging the configuration goes to the extension in the start options. A copy sits in
// the saved protocol only around the start.
TEST_F(CoreBridgeFixture, SystemExtensionStartHandsTheConfigurationOverAndDropsTheCopy) {
    makeBridge(true);
    auto answer = call(QStringLiteral("startTlx"), startArguments(QStringLiteral("{\"node\":\"secret\"}")));
    settle();
    ASSERT_EQ(extensions.requests.size(), 1u);
    // The start is held until activation succeeds; without this callback the call would stay
    // unanswered.
    extensions.delegate().requestDidFinishWithResult(extensions.request(), 0);
    settle();
    ASSERT_TRUE(answer.isDone());
    EXPECT_EQ(answer.value().value(), Value(true));
    const auto ours = preferences.fake(0);
    const QVariantMap handoff{{QStringLiteral("config"), QStringLiteral("{\"node\":\"secret\"}")}};
    EXPECT_EQ(ours->fake().starts, (std::vector<std::optional<QVariantMap>>{handoff}));
    EXPECT_FALSE(ours->protocolConfiguration()->providerConfiguration) << "the saved copy is gone after the start";
    // One save before the start and a second one to drop the copy.
    EXPECT_EQ(ours->saves, 2);
    // The shared defaults, which carry the configuration in the other packaging, must not hold it
    // here, and neither may the log below.
    EXPECT_FALSE(foundation::UserDefaults::suite(kSystemExtensionAppGroup)->value(QStringLiteral("com.tarbeck.quillmoor.config")).isValid());
    for (const QString& line : logs.lines()) EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
    EXPECT_TRUE(foundation::UserDefaults::standard()->boolean(QStringLiteral("com.tarbeck.quillmoor.sysex.activatedOnce")));

    // Activated in this run: the next start needs no request.
    EXPECT_EQ(answerOf(QStringLiteral("startTlx"), startArguments()).value(), Value(true));
    EXPECT_EQ(extensions.requests.size(), 1u);
}

}  // namespace
}  // namespace qm::test
