/*
 * Reduces a span in milliseconds to a count of its largest whole unit, stopping at the first
 * division that is not zero.
 */
#include "app/l10n/age.h"

namespace qm {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

}  // namespace

Age ageOf(std::int64_t elapsedMs) {
    // 90,000,000 ms is 25 hours: days is 1 and the spare hour is dropped. Comparing with zero, not
    // testing for a positive count, lets -5,400,000 ms give -1 hours.
    if (const std::int64_t days = elapsedMs / kDay; days != 0) return {Age::Unit::days, days};
    if (const std::int64_t hours = elapsedMs / kHour; hours != 0) return {Age::Unit::hours, hours};
    if (const std::int64_t minutes = elapsedMs / kMinute; minutes != 0) return {Age::Unit::minutes, minutes};
    return {Age::Unit::now, 0};
}

}  // namespace qm
