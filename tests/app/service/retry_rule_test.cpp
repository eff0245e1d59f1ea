/*
 * Checks, row by row, which step follows a failed request attempt, and then how long the pause
 * before a repeat lasts. Rows start from attempt(), which describes a failure with three retries
 * allowed and 29 s left unless told otherwise, and with() alters single fields where a row needs
 * it. The parameterized test hands the failure to retryStepAfter() and compares the step. Neither
 * a network nor a clock takes part, so rows do not affect each other.
 */
#include "app/service/retry_rule.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;
using Kind = HttpFailure::Kind;

struct RetryCase {
    const char* name;
    FailedAttempt failed;
    RetryStep expected;
};

// Fields not set here keep the defaults of FailedAttempt, so changing a default can flip rows that
// never mention the field.
FailedAttempt attempt(Kind kind, int number, Millis remaining = 29s) {
    FailedAttempt failed;
    failed.kind = kind;
    failed.attempt = number;
    failed.maxRetries = 3;
    failed.remaining = remaining;
    return failed;
}

// Works on its own copy, so the altered failure can stand directly in the table.
FailedAttempt with(FailedAttempt failed, auto change) {
    change(failed);
    return failed;
}

// Attempts count from 0: with three retries allowed, attempt 3 is the last. The 2 s bound is
// inclusive, so 2000 ms left still gets a fresh connection and 1999 ms does not.
const RetryCase kCases[] = {
    {"client_error_first_attempt_fresh", attempt(Kind::Client, 0), RetryStep::FreshConnection},
    {"client_error_with_2s_left_fresh", attempt(Kind::Client, 0, 2s), RetryStep::FreshConnection},
    {"client_error_under_2s_backs_off", attempt(Kind::Client, 0, 1999ms), RetryStep::AfterBackOff},
    {"client_error_after_fresh_backs_off", with(attempt(Kind::Client, 0), [](auto& f) { f.clientDropped = true; }), RetryStep::AfterBackOff},
    {"client_error_later_attempt_backs_off", attempt(Kind::Client, 1), RetryStep::AfterBackOff},
    {"client_error_last_attempt_gives_up", attempt(Kind::Client, 3), RetryStep::GiveUp},
    {"connect_timeout_never_fresh", attempt(Kind::ConnectTimeout, 0), RetryStep::AfterBackOff},
    {"timeout_backs_off", attempt(Kind::Timeout, 0), RetryStep::AfterBackOff},
    {"timeout_last_attempt_gives_up", attempt(Kind::Timeout, 3), RetryStep::GiveUp},
    {"too_large_gives_up", attempt(Kind::TooLarge, 0), RetryStep::GiveUp},
    {"no_retry_allowed", with(attempt(Kind::Client, 0), [](auto& f) { f.allowRetry = false; }), RetryStep::GiveUp},
    {"sent_write_not_repeated",
     with(attempt(Kind::Timeout, 0), [](auto& f) { f.idempotent = Idempotent::No, f.requestSent = true; }), RetryStep::GiveUp},
    {"unsent_write_repeated",
     with(attempt(Kind::Client, 0), [](auto& f) { f.idempotent = Idempotent::No; }), RetryStep::FreshConnection},
    {"sent_delete_not_repeated", with(attempt(Kind::Client, 1), [](auto& f) { f.isDelete = true, f.requestSent = true; }),
     RetryStep::GiveUp},
    {"sent_read_repeated", with(attempt(Kind::Client, 1), [](auto& f) { f.requestSent = true; }), RetryStep::AfterBackOff},
};

class RetryRuleTest : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryRuleTest, DecidesTheNextStep) { EXPECT_EQ(retryStepAfter(GetParam().failed), GetParam().expected); }

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RetryRuleTest, testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

// The pause is 2 s x (attempt + 1), so attempt 2 gives 2 x 3 = 6 s.
TEST(RetryRuleTest, BackOffGrowsByTwoSecondsAnAttempt) {
    EXPECT_EQ(backOffBefore(0), 2s);
    EXPECT_EQ(backOffBefore(1), 4s);
    EXPECT_EQ(backOffBefore(2), 6s);
}

}  // namespace
}  // namespace qm
