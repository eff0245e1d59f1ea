/*
 * Turns a membership's raw status, dates and remaining time into the words, icon, urgency and
 * progress that a card shows. The functions keep no state, and the current time is passed in, so
 * the same input gives the same result. The title builds on the status label and uses it to tell
 * known status words from others.
 */
#include "app/commerce/membership_card_rules.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/service/model_json.h"
#include "common/iso_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace qm {
namespace {

// Both limits are inclusive: day 7 is still urgent and day 14 still soon.
constexpr std::int64_t kUrgentDays = 7;
constexpr std::int64_t kSoonDays = 14;

}  // namespace

QString membershipStatusLabel(const AppLocalizations& texts, const QString& status) {
    const QString word = status.toLower();
    if (word == QLatin1String("active")) return texts.active();
    if (word == QLatin1String("expired")) return texts.expired();
    if (word == QLatin1String("trial")) return texts.trial();
    // Returned in its original case, not lower-cased; membershipTitle compares against it to
    // detect an unknown word.
    return status;
}

QString membershipTitle(const AppLocalizations& texts, const Json& membership) {
    auto status = model::optionalAnyText(membership, "status");
    if (!status) status = model::optionalAnyText(membership, "status_label");
    if (!status) return texts.membershipStatus();
    const QString label = membershipStatusLabel(texts, *status);
    // A word the catalogue does not name is the service's own, often Latin: kept whole in a
    // right-to-left title.
    return texts.membershipWithStatus(label == *status ? isolated(label) : label);
}

ui::Icon membershipStatusIcon(const QString& status) {
    const QString word = status.toLower();
    if (word == QLatin1String("active")) return ui::Icon::material(u"check_circle");
    if (word == QLatin1String("trial")) return ui::Icon::material(u"restore");
    if (word == QLatin1String("expired")) return ui::Icon::material(u"cancel");
    return ui::Icon::material(u"badge");
}

QString membershipDateText(std::int64_t utcMs) {
    // The day is taken in UTC, so an expiry at 23:30 UTC shows that day in every viewer's time
    // zone.
    const QDate date = QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc()).date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString membershipRemainingText(const AppLocalizations& texts, std::int64_t daysLeft, std::int64_t hoursLeft,
                                std::int64_t minutesLeft) {
    if (daysLeft > 0) return texts.daysRemaining(daysLeft);
    if (hoursLeft < 1) return texts.minutesRemaining(minutesLeft);
    return texts.hoursRemaining(hoursLeft);
}

RemainingUrgency remainingUrgency(std::int64_t daysLeft) {
    if (daysLeft <= kUrgentDays) return RemainingUrgency::urgent;
    if (daysLeft <= kSoonDays) return RemainingUrgency::soon;
    return RemainingUrgency::calm;
}

double membershipProgress(const QString& updatedAt, const QString& expiredAt, std::int64_t nowMs) {
    if (updatedAt.isEmpty() || expiredAt.isEmpty()) return 0;
    const auto start = parseIso8601(updatedAt);
    const auto end = parseIso8601(expiredAt);
    if (!start || !end) return 0;
    // These two checks also guard the division: if the end is not after the start, one of them
    // returns first, so the span below is above zero.
    if (nowMs >= *end) return 0;
    if (nowMs <= *start) return 1;
    // Twelve days into a 30-day period gives 1 - 12/30 = 0.6.
    return std::clamp(1 - double(nowMs - *start) / double(*end - *start), 0.0, 1.0);
}

}  // namespace qm
