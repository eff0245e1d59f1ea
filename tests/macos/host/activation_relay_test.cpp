/*
 * Plays the system's side of extension activation and of the provider log relay, and checks what
 * App is answered, what is logged and what lands in the host's debug.log. A test sends a call,
 * settles so the host acts on it, delivers a delegate callback or a provider answer through the
 * fakes, and settles again before it reads the outcome. Time moves only when a test advances the
 * virtual clock. The relay's request text and answer parser are also checked on their own, without
 * a bridge.
 */
#include "host_fixture.h"
#include "macos/host/log_relay_answer.h"
#include "platform/foundation/log_file.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/workspace.h"

#include <QDir>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using netext::SystemExtensionErrorCode;

// A start must have been sent and settled before a test touches `extensions.delegate()` or
// `finish()`: both use the newest submitted request, and none exists until then.
class ActivationTest : public CoreBridgeFixture {
public:
    // The base runs first because it installs the clock and links the messenger ends that
    // makeBridge() uses.
    void SetUp() override {
        CoreBridgeFixture::SetUp();
        makeBridge(true);
    }
    // Ends the newest request as the system would. Result 0 is the success; 1 and 7 are used below
    // as failures of the start.
    void finish(int result) { extensions.delegate().requestDidFinishWithResult(extensions.request(), result); }
};

// The first start fails when its wait runs out, but its request is not withdrawn. The second start
// joins that request, so one late result of 0 is enough to serve it.
TEST_F(ActivationTest, ApprovalTimerFailsWaitingStartsAndALaterApprovalServesNewOnes) {
    auto first = call(QStringLiteral("startTlx"), startArguments());
    settle();
    extensions.delegate().requestNeedsUserApproval(extensions.request());
    EXPECT_EQ(foundation::Workspace::shared().openedAddresses().last(),
              QStringLiteral("x-apple.systempreferences:com.apple.ExtensionsPreferences?extensionPointIdentifier="
                             "com.apple.system_extension.network_extension.extension-point"));
    // No window: the notice goes to the log, naming the extension by its display name.
    EXPECT_TRUE(logs.lines().join('\n').contains(QStringLiteral("allow \"Quillmoor Tunnel\"")));

    // The wait is 300 s: still open at 299 s, failed once the last second has passed.
    clock.advance(299s);
    settle();
    EXPECT_FALSE(first.isDone());
    clock.advance(1s);
    settle();
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(first.value().error().code, QStringLiteral("SYSEXT_ACTIVATION_FAILED"));
    EXPECT_EQ(first.value().error().message, QStringLiteral("Waiting for the network extension to be allowed in System Settings"));

    clock.advance(100s);  // the request is still in flight: a new start waits on it with a fresh timer
    auto second = call(QStringLiteral("startTlx"), startArguments());
    settle();
    // Still one request: the second start did not submit its own.
    EXPECT_EQ(extensions.requests.size(), 1u);
    // The second start is now 299 s old, one second short of its own limit. Had it kept the first
    // start's timer, it would have failed long before.
    clock.advance(299s);
    finish(0);
    settle();
    ASSERT_TRUE(second.isDone());
    EXPECT_EQ(second.value().value(), Value(true));
}

// One way the system can end the request without success, with the error message App must get and
// the notice the log must hold.
struct Outcome {
    const char* name;
    // Takes the running test, since the callback has to go to that test's own request.
    std::function<void(ActivationTest&)> deliver;
    const char* message;
    const char* noticeTitle;  // empty: no notice
};

// ActivationTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ActivationOutcomeTest : public ActivationTest, public testing::WithParamInterface<Outcome> {};

// The error code is the same for each outcome, so the message is what tells App the cases apart.
TEST_P(ActivationOutcomeTest, FailsTheStartWithItsDescription) {
    const Outcome& outcome = GetParam();
    auto answer = call(QStringLiteral("startTlx"), startArguments());
    settle();
    outcome.deliver(*this);
    settle();
    ASSERT_TRUE(answer.isDone());
    EXPECT_EQ(answer.value().error().code, QStringLiteral("SYSEXT_ACTIVATION_FAILED"));
    EXPECT_EQ(answer.value().error().message, QString::fromUtf8(outcome.message));
    const QString logged = logs.lines().join('\n');
    // An empty title starts with the terminating zero, which skips the check: a contains("") would
    // pass whatever was logged.
    if (*outcome.noticeTitle) {
        EXPECT_TRUE(logged.contains(QString::fromUtf8(outcome.noticeTitle))) << logged.toStdString();
    }
    // The flag marks a successful activation, so no failed outcome may set it; a result of 0 does,
    // as the system-extension start in core_bridge_test.cpp checks.
    EXPECT_FALSE(foundation::UserDefaults::standard()->boolean(QStringLiteral("com.tarbeck.quillmoor.sysex.activatedOnce")));
}

// A result other than 0 gets a fixed message. A reported error passes its own text on to App,
// while the notice in the log is worded separately.
const Outcome kOutcomes[] = {
    {"AfterRestart", [](ActivationTest& t) { t.finish(1); }, "Restart required to finish installing the network extension",
     "[CoreBridge] Restart required / 需要重启: macOS will finish installing the Quillmoor network extension after the next restart."},
    {"UnknownResult", [](ActivationTest& t) { t.finish(7); }, "Unknown system extension activation result", ""},
    {"OutsideApplications",
     [](ActivationTest& t) {
         t.extensions.delegate().requestDidFailWithError(
             t.extensions.request(), netext::systemExtensionError(SystemExtensionErrorCode::UnsupportedParentBundleLocation, QStringLiteral("not in Applications")));
     },
     "not in Applications", "Drag Quillmoor.app from the disk image"},
};

// GoogleTest builds the test's name from this, so the names in the table must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Activation, ActivationOutcomeTest, testing::ValuesIn(kOutcomes), [](const auto& info) { return std::string(info.param.name); });

// The first properties say 9.0 (90) and the second 1.0 (10), so the answer cannot depend on the
// second version being the higher one.
TEST_F(ActivationTest, ReplacementIsAlwaysAllowed) {
    auto answer = call(QStringLiteral("startTlx"), startArguments());
    settle();
    EXPECT_EQ(extensions.delegate().actionForReplacingExtension(extensions.request(), {{}, QStringLiteral("9.0"), QStringLiteral("90")},
                                                                {{}, QStringLiteral("1.0"), QStringLiteral("10")}),
              netext::ReplacementAction::Replace);
    // The start ends, so no suspended call outlives the test.
    extensions.delegate().requestDidFinishWithResult(extensions.request(), 0);
    settle();
    EXPECT_TRUE(answer.isDone());
}

// --- Log relay ---

class LogRelayTest : public CoreBridgeFixture {
public:
    // The configuration is saved before the bridge is made, so adoption at launch finds it and the
    // bridge follows its status from the start.
    void SetUp() override {
        CoreBridgeFixture::SetUp();
        ours = preferences.add(providerId(true));
        makeBridge(true);
    }

    // A missing file reads as empty too, so an empty result does not prove that the log was
    // created.
    QByteArray debugLog() const {
        QFile file(m_dir.filePath(QStringLiteral("groups/QM7RT4ZK2W.group.com.tarbeck.quillmoor/debug.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::shared_ptr<FakeManager> ours;
};

// The relay once pulled every second while the tunnel was up, waking the broker and the
// extension with nobody reading: now it pulls when the tunnel comes up or goes down and when
// App asks.
TEST_F(LogRelayTest, PullsWhenUpOnAppsRequestAndOnceMoreWhenDown) {
    // Set up front, because the connection hands out this error as it stands when asked; the host
    // asks once the tunnel has gone down, near the end of the test.
    ours->fake().lastDisconnectError = failure(QStringLiteral("engine crashed"));
    // The signal reaches the bridge inside setStatus(), so the first pull is already recorded
    // without a settle().
    ours->fake().setStatus(VpnStatus::Connecting);
    EXPECT_EQ(ours->fake().messages, std::vector<QByteArray>{"log:0"});
    // "next" becomes the cursor of the following pull: 2 here, hence "log:2" further down.
    ours->fake().answer(R"({"next": 2, "lines": ["a", "b"]})");
    settle();
    EXPECT_EQ(debugLog(), QByteArray("a\nb\n"));

    // Connecting already counted as coming up, so reaching Connected adds no pull, and neither do
    // five seconds on the clock.
    ours->fake().setStatus(VpnStatus::Connected);
    clock.advance(5s);
    EXPECT_EQ(ours->fake().messages.size(), 1u) << "no pull without a request";

    // Both calls are sent before the loop turns, so the second finds the first one's pull still
    // unanswered and shares its answer.
    auto first = call(QStringLiteral("pullProviderLog"));
    auto second = call(QStringLiteral("pullProviderLog"));
    settle();
    EXPECT_EQ(ours->fake().messages, (std::vector<QByteArray>{"log:0", "log:2"})) << "one message for both requests";
    EXPECT_FALSE(first.isDone());
    ours->fake().answer(R"({"next": 3, "lines": ["c"]})");
    settle();
    ASSERT_TRUE(first.isDone() && second.isDone());
    EXPECT_EQ(first.value().value(), Value(true));
    EXPECT_EQ(second.value().value(), Value(true));
    EXPECT_EQ(debugLog(), QByteArray("a\nb\nc\n")) << "the lines are there when the answer comes";

    // "next" is text here, so the whole answer is refused: App gets false, "x" is not written and
    // the cursor stays at 3.
    auto malformed = call(QStringLiteral("pullProviderLog"));
    settle();
    ours->fake().answer(R"({"next": "5", "lines": ["x"]})");
    settle();
    ASSERT_TRUE(malformed.isDone());
    EXPECT_EQ(malformed.value().value(), Value(false));
    auto again = call(QStringLiteral("pullProviderLog"));
    settle();
    EXPECT_EQ(ours->fake().messages.back(), QByteArray("log:3")) << "a malformed answer keeps the cursor";
    // This answer is well formed but has no lines. False therefore means that nothing new was
    // written, not that the exchange failed.
    ours->fake().answer(R"({"next": 5, "lines": []})");
    settle();
    ASSERT_TRUE(again.isDone());
    EXPECT_EQ(again.value().value(), Value(false)) << "nothing new";

    ours->fake().setStatus(VpnStatus::Disconnected);  // the final pull is refused: the tunnel is down
    settle();
    // The two ends are compared because the text inside the first brackets is not fixed. The start
    // also proves that "x" never reached the file.
    EXPECT_TRUE(debugLog().startsWith("a\nb\nc\n["));
    EXPECT_TRUE(debugLog().endsWith("] [E] Tunnel stopped: engine crashed\n")) << debugLog().toStdString();
    const auto sent = ours->fake().messages.size();
    auto down = call(QStringLiteral("pullProviderLog"));
    settle();
    ASSERT_TRUE(down.isDone());
    EXPECT_EQ(down.value().value(), Value(false));
    EXPECT_EQ(ours->fake().messages.size(), sent) << "nothing to pull from a stopped tunnel";
}

// In system-extension mode the host's copy once grew without bound.
TEST_F(LogRelayTest, RelayedLogStaysUnderItsBound) {
    {
        // Opening a file for writing does not create its folder, so the test makes the group
        // container first.
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("groups/QM7RT4ZK2W.group.com.tarbeck.quillmoor"))));
        QFile file(m_dir.filePath(QStringLiteral("groups/QM7RT4ZK2W.group.com.tarbeck.quillmoor/debug.log")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit is enough for the next relayed write to drop the old content.
        // The block closes the file, so the bytes are on disk before the relay looks at it.
        file.write(QByteArray(foundation::LogFile::kEmptyAbove + 1, 'x'));
    }
    ours->fake().setStatus(VpnStatus::Connecting);
    ours->fake().answer(R"({"next": 1, "lines": ["fresh"]})");
    settle();
    EXPECT_EQ(debugLog(), QByteArray("fresh\n"));
}

// This bridge replaces the one from SetUp. The tunnel is up and App asks, yet no message goes to
// the provider and the answer is a plain false.
TEST_F(LogRelayTest, NothingIsRelayedInTheAppExtensionPackaging) {
    auto store = preferences.add(providerId(false));
    makeBridge(false);
    store->fake().setStatus(VpnStatus::Connected);
    auto pulled = call(QStringLiteral("pullProviderLog"));
    settle();
    ASSERT_TRUE(pulled.isDone());
    EXPECT_EQ(pulled.value().value(), Value(false));
    EXPECT_TRUE(store->fake().messages.empty());
}

// An `expected` of nullopt means the bytes are refused; an answer with an empty line list is still
// a valid one.
struct AnswerCase {
    const char* name;
    const char* bytes;
    std::optional<LogRelayAnswer> expected;
};

// "next" must be written as an integer, so 5.0 is refused although it equals 5. The line list must
// be present and hold text, and the outermost value must be an object.
const AnswerCase kAnswers[] = {
    {"Lines", R"({"next": 7, "lines": ["[12:00:00.000] [I] up"]})", LogRelayAnswer{7, {QStringLiteral("[12:00:00.000] [I] up")}}},
    {"NoLines", R"({"next": 5, "lines": []})", LogRelayAnswer{5, {}}},
    {"NextAsText", R"({"next": "5", "lines": []})", std::nullopt},
    {"NextReal", R"({"next": 5.0, "lines": []})", std::nullopt},
    {"WithoutLines", R"({"next": 5})", std::nullopt},
    {"LineNotText", R"({"next": 5, "lines": [1]})", std::nullopt},
    {"Echo", "echo:log:0", std::nullopt},
    {"List", "[]", std::nullopt},
};

class LogRelayAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(LogRelayAnswerTest, ReadsOnlyWellFormedAnswers) { EXPECT_EQ(parseLogRelayAnswer(GetParam().bytes), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(LogRelay, LogRelayAnswerTest, testing::ValuesIn(kAnswers), [](const auto& info) { return std::string(info.param.name); });

// The number is where the next pull starts, as the previous answer's "next" gave it; 0 asks from
// the beginning.
TEST(LogRelayRequest, IsTheCursorInDecimal) {
    EXPECT_EQ(logRelayRequest(0), QByteArray("log:0"));
    EXPECT_EQ(logRelayRequest(1234), QByteArray("log:1234"));
}

}  // namespace
}  // namespace qm::test
