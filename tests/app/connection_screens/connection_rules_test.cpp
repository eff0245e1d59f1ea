/*
 * Pins down the rules behind the connection screens that can be tested without showing a widget:
 * which look follows from the tunnel status and the busy flags, how large the card and its picture
 * become, when the wait dialog may show, and whether a membership date has passed. Rules with many
 * cases are tables run by one parameterised test each. A TunnelReading carries the flags, and the
 * card test passes the output of connectionCardInputs on to mapConnectionVisualState to show that
 * the two fit together. The expiry cases depend on the time, so their fixture replaces the global
 * clock.
 */
#include "app/connection/screens/connection_sizes.h"
#include "app/connection/screens/connection_visual_state.h"
#include "app/connection/screens/membership_expiry.h"
#include "app/connection/screens/tunnel_reading.h"
#include "common/clock.h"
#include "common/iso_time.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using State = QuillmoorConnectionVisualState;
using enum TunnelStatus;

struct StateCase {
    const char* name;
    TunnelStatus status;
    bool busy;
    State expected;
};

// Busy tips a resting status towards where it is heading: stopped with busy reads as connecting,
// started with busy as disconnecting. Starting gives connecting with or without it. An unknown
// status without busy falls back to disconnected, while invalid with busy counts as connecting.
const StateCase kStates[] = {
    {"Stopped", stopped, false, State::disconnected},
    {"StoppedWhileBusyIsConnecting", stopped, true, State::connecting},
    {"Starting", starting, false, State::connecting},
    {"StartingBusy", starting, true, State::connecting},
    {"Started", started, false, State::connected},
    {"StartedWhileBusyIsDisconnecting", started, true, State::disconnecting},
    {"Stopping", stopping, false, State::disconnecting},
    {"UnknownIsDisconnected", unknown, false, State::disconnected},
    {"InvalidBusyIsConnecting", invalid, true, State::connecting},
};

class VisualStateMapping : public testing::TestWithParam<StateCase> {};

TEST_P(VisualStateMapping, FollowsStatusAndBusyFlag) {
    const StateCase& c = GetParam();
    EXPECT_EQ(mapConnectionVisualState(c.status, c.busy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, VisualStateMapping, testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionStateLook, EachStateHasItsPoseColoursAndPulse) {
    EXPECT_EQ(toString(State::connected), QStringLiteral("QuillmoorConnectionVisualState.connected"));
    const ConnectionStateLook connected = connectionStateLook(State::connected);
    EXPECT_EQ(connected.poseAsset, QStringLiteral("assets/quillmoor/pose_connected.png"));
    // QColor built from a plain number ignores the alpha byte and is opaque, so the six digits are
    // enough.
    EXPECT_EQ(connected.accent, QColor(0x34A853));
    EXPECT_EQ(connected.gradient[0], QColor(0x8FE0B0));
    EXPECT_EQ(connectionStateLook(State::disconnecting).gradient[2], QColor(0xB8D9F7));
    EXPECT_EQ(connectionStateLook(State::connecting).accent, QColor(0x55BDF6));
    EXPECT_EQ(connectionStateLook(State::disconnected).poseAsset, QStringLiteral("assets/quillmoor/pose_disconnected.png"));
    EXPECT_TRUE(pulsesIn(State::connecting));
    EXPECT_TRUE(pulsesIn(State::disconnecting));
    EXPECT_FALSE(pulsesIn(State::connected));
    EXPECT_FALSE(pulsesIn(State::disconnected));
}

// An empty width or height stands for an unbounded side, for which the screen size is used
// instead.
struct CardSideCase {
    const char* name;
    std::optional<double> width;
    std::optional<double> height;
    QSizeF screen;
    double expected;
};

// With both sides bounded the smaller one wins, up to 430. With an unbounded height the expected
// side is 0.54 of the screen height, kept within 232 and 430: 500 gives 270, 300 would give 162
// and is raised to 232, 1400 would give 756 and is cut to 430. An unbounded width takes the screen
// width, so 280 beats the height of 300.
const CardSideCase kCardSides[] = {
    {"HeightOf300Limits", 500, 300, {800, 900}, 300},
    {"NarrowWidthLimits", 250, 300, {800, 900}, 250},
    {"UnboundedHeightOn500HighScreen", 600, std::nullopt, {800, 500}, 270},
    {"UnboundedHeightKeepsAtLeast232", 600, std::nullopt, {800, 300}, 232},
    {"UnboundedHeightOnTallScreenStopsAt430", 900, std::nullopt, {1000, 1400}, 430},
    {"NeverAbove430", 900, 900, {1000, 1400}, 430},
    {"UnboundedWidthTakesTheScreen", std::nullopt, 300, {280, 900}, 280},
};

class CardSide : public testing::TestWithParam<CardSideCase> {};

TEST_P(CardSide, FitsTheSpaceAndTheScreen) {
    const CardSideCase& c = GetParam();
    EXPECT_DOUBLE_EQ(connectionCardSide(c.width, c.height, c.screen), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CardSide, testing::ValuesIn(kCardSides),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    double width;
    double height;
    double ratio;
    std::optional<int> expected;
};

// The larger side times the device ratio is rounded up to a multiple of 128 and capped at 1254. So
// 1100 becomes 1152 (9 x 128), 300 at ratio 2 is 600 and becomes 640, and 1200 would become 1280
// but stops at 1254. A zero or infinite area gives no side at all, which leaves the picture at its
// own size.
const DecodeCase kDecodes[] = {
    {"Side1200CapsAt1254", 1200, 800, 1, 1254},
    {"Side1100RoundsTo1152", 1100, 400, 1, 1152},
    {"LargerSideCounts", 200, 300, 1, 384},
    {"DeviceRatioScales", 300, 300, 2, 640},
    {"ExactStepStays", 256, 256, 1, 256},
    {"ZeroAreaDecodesAtOwnSize", 0, 0, 1, std::nullopt},
    {"InfiniteAreaDecodesAtOwnSize", std::numeric_limits<double>::infinity(), 10, 1, std::nullopt},
};

class PoseDecodeSide : public testing::TestWithParam<DecodeCase> {};

TEST_P(PoseDecodeSide, StepsOf128UpTo1254) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(poseDecodeSide(c.width, c.height, c.ratio), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PoseDecodeSide, testing::ValuesIn(kDecodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageAndPulse, CardAreaAndBreathingStayInTheirBounds) {
    // The area is 0.4 of the stage height, held between 200 and 300: 400 would give 160 and is
    // raised, 600 gives 240, 1000 would give 400 and is cut.
    EXPECT_DOUBLE_EQ(stageCardAreaHeight(400), 200);
    EXPECT_DOUBLE_EQ(stageCardAreaHeight(600), 240);
    EXPECT_DOUBLE_EQ(stageCardAreaHeight(1000), 300);
    EXPECT_DOUBLE_EQ(pulseScale(0), 0.987);
    EXPECT_DOUBLE_EQ(pulseScale(1), 1.013);
    // Halfway through the pulse the scale is midway between 0.987 and 1.013. The tolerance allows
    // for rounding, should the value come from a curve.
    EXPECT_NEAR(pulseScale(0.5), 1.0, 1e-9);
}

// STATUS and ACTION are marker texts. An assertion that finds one of them knows that the
// provider's own text came through and was not replaced by the flow's.
TunnelReading reading(TunnelStatus status, bool providerBusy, bool idle, bool connecting) {
    return {status, providerBusy, idle, connecting, QStringLiteral("STATUS"), QStringLiteral("ACTION")};
}

// The three readings are an idle tunnel, a press that the flow is still handling, and a provider
// that is busy itself. They show who supplies the label and when the card may be pressed.
TEST(ConnectionCardInputs, LabelAndEnabledFollowTheProviderAndTheFlow) {
    int presses = 0;
    const auto press = [&] { ++presses; };
    const auto idle = connectionCardInputs(reading(stopped, false, true, false), QStringLiteral("Connecting..."), press);
    EXPECT_TRUE(idle.enabled);
    EXPECT_EQ(idle.label, QStringLiteral("STATUS"));
    EXPECT_EQ(idle.actionLine, QStringLiteral("ACTION"));
    ASSERT_TRUE(idle.onPressed);
    idle.onPressed();
    EXPECT_EQ(presses, 1);

    // Only the connecting flag differs from the idle reading. It alone makes the card busy, takes
    // away the press handler and replaces the label, although the tunnel still reports stopped.
    const auto pressed = connectionCardInputs(reading(stopped, false, true, true), QStringLiteral("Connecting..."), press);
    EXPECT_TRUE(pressed.busy);
    EXPECT_FALSE(pressed.enabled);
    EXPECT_FALSE(pressed.onPressed) << "a second press while the first is handled";
    EXPECT_EQ(pressed.label, QStringLiteral("Connecting..."));
    EXPECT_EQ(mapConnectionVisualState(pressed.status, pressed.busy), State::connecting);

    const auto providerBusy = connectionCardInputs(reading(started, true, false, true), QStringLiteral("Connecting..."), press);
    EXPECT_EQ(providerBusy.actionLine, QStringLiteral("ACTION")) << "the provider's own text while it is busy";
    EXPECT_EQ(mapConnectionVisualState(providerBusy.status, providerBusy.busy), State::disconnecting);
}

TEST(StatusSummary, StateLineSaysWhatIsUnderWay) {
    const QString connecting = QStringLiteral("Connecting..."), disconnecting = QStringLiteral("Disconnecting...");
    EXPECT_EQ(statusSummaryState(reading(stopped, false, true, false), connecting, disconnecting), QStringLiteral("STATUS"));
    EXPECT_EQ(statusSummaryState(reading(stopped, false, true, true), connecting, disconnecting), connecting);
    // Busy is read together with the status: with started it means a stop is under way, while the
    // stopped reading above becomes connecting through the flow's flag.
    EXPECT_EQ(statusSummaryState(reading(started, true, false, false), connecting, disconnecting), disconnecting);
    EXPECT_EQ(statusSummaryState(reading(stopping, true, false, false), connecting, disconnecting), disconnecting);
    EXPECT_EQ(statusSummaryState(reading(starting, true, false, false), connecting, disconnecting), connecting);
}

struct WaitCase {
    const char* name;
    TunnelStatus status;
    bool providerBusy;
    bool connecting;
    bool expected;
};

// Started and stopping rule the dialog out even with both flags set. Stopped needs a sign that a
// start was asked for, either the press in hand or a busy provider; starting needs neither. Busy
// with an unknown status is not taken as a start, but busy with invalid is.
const WaitCase kWaits[] = {
    {"StartedNever", started, true, true, false},
    {"StoppingNever", stopping, true, true, false},
    {"PressBeingHandled", stopped, false, true, true},
    {"Starting", starting, false, false, true},
    {"IdleStopped", stopped, false, false, false},
    {"StartAskedNotYetReported", stopped, true, false, true},
    {"StartAskedAfterInvalid", invalid, true, false, true},
    {"BusyUnknown", unknown, true, false, false},
};

class WaitDialogCondition : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitDialogCondition, OnlyWhileAStartIsUnderWay) {
    const WaitCase& c = GetParam();
    EXPECT_EQ(shouldShowWaitDialog(c.status, c.providerBusy, c.connecting), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WaitDialogCondition, testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExpiryCase {
    const char* name;
    std::optional<QString> text;
    bool expired;
};

// Holds the time at noon UTC on 1 June 2024, so the table can place its dates a second before and
// after it.
class MembershipExpiry : public testing::TestWithParam<ExpiryCase> {
protected:
    void SetUp() override {
        clock.setNowUtcMs(*parseIso8601(u"2024-06-01T12:00:00Z"));
        Clock::setInstance(&clock);
    }
    // The global pointer must be cleared here, because the clock it points to is a member and is
    // destroyed with the fixture.
    void TearDown() override { Clock::setInstance(nullptr); }
    VirtualClock clock;
};

// A missing, blank or unreadable date counts as not expired. An offset is applied before
// comparing: 13:30 at +02:00 is 11:30 UTC and so already past, though its clock time looks later
// than noon. Without a zone the text is read as UTC, which makes 11:30 past and 13:00 ahead.
const ExpiryCase kExpiries[] = {
    {"Missing", std::nullopt, false},
    {"Blank", QStringLiteral("   "), false},
    {"Unparsable", QStringLiteral("next tuesday"), false},
    {"PastWithZone", QStringLiteral("2024-06-01T11:59:59Z"), true},
    {"FutureWithZone", QStringLiteral("2024-06-01T12:00:01Z"), false},
    {"NoZoneReadsAsUtc", QStringLiteral("2024-06-01T11:30:00"), true},
    {"NoZoneLaterTodayIsAhead", QStringLiteral("2024-06-01T13:00:00"), false},
    {"OffsetMovesIt", QStringLiteral("2024-06-01T13:30:00+02:00"), true},
    {"TrimmedFirst", QStringLiteral("  2024-05-01T00:00:00Z \n"), true},
};

TEST_P(MembershipExpiry, PastTimesHaveExpired) {
    const ExpiryCase& c = GetParam();
    EXPECT_EQ(hasExpired(c.text), c.expired);
}

INSTANTIATE_TEST_SUITE_P(Table, MembershipExpiry, testing::ValuesIn(kExpiries),
                         [](const auto& info) { return std::string(info.param.name); });

// Trimming only decides whether a text counts as blank; the chosen text comes back with its
// spaces. A null QString counts as blank too, and when nothing is left the result is nullopt, not
// an empty string.
TEST(FirstNonEmpty, SkipsBlankTextsAndKeepsTheFirstUntrimmed) {
    EXPECT_EQ(firstNonEmpty(QStringLiteral(" a "), QStringLiteral("b")), QStringLiteral(" a "));
    EXPECT_EQ(firstNonEmpty(QStringLiteral("  "), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(firstNonEmpty(std::nullopt, QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(firstNonEmpty(QString(), std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace qm
