#include "app/commerce/time_ago_text.h"

namespace qm {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

QString countAgo(std::int64_t count, const char* unit) {
    return QStringLiteral("%1 %2%3 ago").arg(count).arg(QLatin1String(unit)).arg(count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString timeAgoText(std::int64_t elapsedMs) {
    const std::int64_t days = elapsedMs / kDay;
    if (days == 0) {
        if (const std::int64_t hours = elapsedMs / kHour; hours != 0) return QStringLiteral("%1 hours ago").arg(hours);
        if (const std::int64_t minutes = elapsedMs / kMinute; minutes != 0) return QStringLiteral("%1 min ago").arg(minutes);
        return QStringLiteral("Just now");
    }
    if (days == 1) return QStringLiteral("Yesterday");
    if (days < 7) return QStringLiteral("%1 days ago").arg(days);
    if (days < 30) return countAgo(days / 7, "week");
    if (days < 365) return countAgo(days / 30, "month");
    return countAgo(days / 365, "year");
}

}  // namespace qm
