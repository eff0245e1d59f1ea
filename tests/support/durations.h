#pragma once

#include <cstdint>

// Spans of the service's millisecond timestamps, for tables of times.
namespace qm::test {

inline constexpr std::int64_t kMinute = 60'000;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;

}  // namespace qm::test
