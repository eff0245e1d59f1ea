/*
 * Exercises the per-key tap limiter on a virtual clock, and the check for the test runner's
 * environment variable. The fixture installs the clock before each test body and removes it
 * afterwards, and tests move time through at(), so nothing sleeps. The limiter tests use different
 * keys from one another.
 */
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/test_environment.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

class TapGuardTest : public testing::Test {
protected:
    TapGuardTest() { Clock::setInstance(&clock); }
    ~TapGuardTest() override { Clock::setInstance(nullptr); }

    // Moves the virtual time to `ms` after the test's start.
    void at(int ms) { clock.advance(Millis(ms) - elapsed); elapsed = Millis(ms); }

    VirtualClock clock;
    Millis elapsed{0};
};

TEST_F(TapGuardTest, AcceptsOncePerIntervalMeasuredFromTheLastAcceptedTap) {
    struct Step { int atMs; bool accepted; };
    // Refused taps do not restart the interval: 500 passes because it counts from 0, not from 499,
    // and 999 fails because it counts from 500.
    const Step steps[] = {{0, true}, {300, false}, {499, false}, {500, true}, {700, false}, {999, false}, {1000, true}};
    for (const auto& step : steps) {
        at(step.atMs);
        EXPECT_EQ(tapGuard(QStringLiteral("login_button")), step.accepted) << "at " << step.atMs << " ms";
    }
}

TEST_F(TapGuardTest, KeysAreIndependentAndIntervalsAreTheirOwn) {
    EXPECT_TRUE(tapGuard(QStringLiteral("product_card_1")));
    EXPECT_TRUE(tapGuard(QStringLiteral("product_card_2")));
    EXPECT_TRUE(tapGuard(QStringLiteral("support_submit"), Millis(1000)));
    at(600);
    EXPECT_TRUE(tapGuard(QStringLiteral("product_card_1")));
    EXPECT_FALSE(tapGuard(QStringLiteral("support_submit"), Millis(1000)));
    at(1000);
    EXPECT_TRUE(tapGuard(QStringLiteral("support_submit"), Millis(1000)));
}

TEST_F(TapGuardTest, WallClockSetBackDoesNotLockTheButton) {
    EXPECT_TRUE(tapGuard(QStringLiteral("verify_code_button")));
    clock.setNowUtcMs(clock.nowUtcMs() - 3'600'000);
    at(500);
    EXPECT_TRUE(tapGuard(QStringLiteral("verify_code_button")));
}

TEST(TestEnvironmentTest, AnyValueOfTheRunnerVariableMeansUnderTest) {
    const QByteArray saved = qgetenv(kTestRunnerVariable);
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
    // decides how to restore it.
    const bool wasSet = qEnvironmentVariableIsSet(kTestRunnerVariable);
    qunsetenv(kTestRunnerVariable);
    EXPECT_TRUE(isNotUnderTest());
    qputenv(kTestRunnerVariable, QByteArray(""));
    EXPECT_FALSE(isNotUnderTest());
    qputenv(kTestRunnerVariable, QByteArray("1"));
    EXPECT_FALSE(isNotUnderTest());
    if (wasSet) qputenv(kTestRunnerVariable, saved);
    else qunsetenv(kTestRunnerVariable);
}

}  // namespace
}  // namespace qm
