/*
 * Checks the wording of an elapsed time in milliseconds, with rows placed on both sides of the
 * points where one unit gives way to the next.
 */
#include "app/commerce/time_ago_text.h"
#include "tests/support/durations.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::kDay;
using test::kHour;
using test::kMinute;

TEST(TimeAgoText, CountsWholeUnitsDownTheLadder) {
    // Each unit is a whole division with the rest dropped: 29 days / 7 gives 4 weeks, 364 / 30
    // gives 12 months, and 365 days is the first value to read as a year. One millisecond below a
    // day still counts 23 hours.
    const std::pair<std::int64_t, const char*> rows[] = {
        {0, "Just now"},
        {kMinute - 1, "Just now"},
        {kMinute, "1 min ago"},
        {59 * kMinute + 59'999, "59 min ago"},
        {kHour + 59 * kMinute, "1 hours ago"},
        {kDay - 1, "23 hours ago"},
        {kDay, "Yesterday"},
        {2 * kDay - 1, "Yesterday"},
        {2 * kDay, "2 days ago"},
        {7 * kDay - 1, "6 days ago"},
        {7 * kDay, "1 week ago"},
        {14 * kDay, "2 weeks ago"},
        {29 * kDay, "4 weeks ago"},
        {30 * kDay, "1 month ago"},
        {364 * kDay, "12 months ago"},
        {365 * kDay, "1 year ago"},
        {800 * kDay, "2 years ago"},
        // A time ahead of now: the units are cut toward zero, so they count down with a sign.
        {-30 * 1000, "Just now"},
        {-2 * kHour, "-2 hours ago"},
        {-3 * kDay, "-3 days ago"},
    };
    for (const auto& [elapsed, text] : rows) EXPECT_EQ(timeAgoText(elapsed), QString::fromLatin1(text)) << elapsed;
}

}  // namespace
}  // namespace qm
