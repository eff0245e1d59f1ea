/*
 * Checks how a span in milliseconds becomes a whole number of one unit, through a table with one
 * named test per row. Positive spans lie in the past and negative ones ahead.
 */
#include "app/l10n/age.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

using enum Age::Unit;

struct AgeCase {
    const char* name;
    std::int64_t elapsedMs;
    Age expected;
};

// Rows sit on both sides of each unit's limit. Cutting toward zero shows in the negative ones:
// -300,001 ms gives -5 minutes, where rounding down would give -6. Days are the largest unit, so
// 400 days stay days.
const AgeCase kAges[] = {
    {"Zero", 0, {now, 0}},
    {"JustUnderAMinute", kMinute - 1, {now, 0}},
    {"OneMinute", kMinute, {minutes, 1}},
    {"JustUnderAnHour", kHour - 1, {minutes, 59}},
    {"OneHour", kHour, {hours, 1}},
    {"JustUnderADay", kDay - 1, {hours, 23}},
    {"OneDay", kDay, {days, 1}},
    {"ManyDaysStayDays", 400 * kDay + 5 * kHour, {days, 400}},
    {"AheadByLessThanAMinuteIsNow", -kMinute + 1, {now, 0}},
    {"AheadCountsDownInMinutes", -5 * kMinute - 1, {minutes, -5}},
    {"AheadCountsDownInHours", -2 * kHour, {hours, -2}},
    {"AheadCountsDownInDays", -3 * kDay - kHour, {days, -3}},
};

class AgeLadder : public testing::TestWithParam<AgeCase> {};

TEST_P(AgeLadder, TakesTheLargestWholeUnitCutTowardZero) {
    const AgeCase& c = GetParam();
    EXPECT_EQ(ageOf(c.elapsedMs), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AgeLadder, testing::ValuesIn(kAges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
