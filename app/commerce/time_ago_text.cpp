/*
 * Turns elapsed milliseconds into English age text: the shared age helper picks the unit and
 * count, and larger day counts are divided further here.
 */
#include "app/commerce/time_ago_text.h"

#include "app/l10n/age.h"

namespace qm {
namespace {

QString countAgo(std::int64_t count, const char* unit) {
    return QStringLiteral("%1 %2%3 ago").arg(count).arg(QLatin1String(unit)).arg(count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString timeAgoText(std::int64_t elapsedMs) {
    const Age age = ageOf(elapsedMs);
    switch (age.unit) {
    case Age::Unit::now: return QStringLiteral("Just now");
    case Age::Unit::minutes: return QStringLiteral("%1 min ago").arg(age.count);
    case Age::Unit::hours: return QStringLiteral("%1 hours ago").arg(age.count);
    case Age::Unit::days: break;
    }
    const std::int64_t days = age.count;
    if (days == 1) return QStringLiteral("Yesterday");
    if (days < 7) return QStringLiteral("%1 days ago").arg(days);
    // Whole division cuts and never rounds up: 13 days give "1 week ago", 59 days "1 month ago"
    // and 364 days "12 months ago".
    if (days < 30) return countAgo(days / 7, "week");
    if (days < 365) return countAgo(days / 30, "month");
    return countAgo(days / 365, "year");
}

}  // namespace qm
