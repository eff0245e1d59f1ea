#pragma once

#include <QString>

#include <cstdint>

namespace qm {

// The wallet's and the orders' English age of a time, from the milliseconds since it: "Just now",
// "45 min ago", "3 hours ago", "Yesterday", "6 days ago", "1 week ago", "2 months ago",
// "1 year ago". Days, hours and minutes are whole units cut toward zero, so a time ahead of now
// counts down the same way ("-2 hours ago").
QString timeAgoText(std::int64_t elapsedMs);

}  // namespace qm
