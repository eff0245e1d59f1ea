/*
 * Turns a ticket's status, timestamps and reply length into the words, icons and colours that the
 * list and the conversation show. The current time is passed in rather than read here, and both
 * time functions share ageText for their relative wording.
 */
#include "app/community/ticket_texts.h"

#include "app/kit/palettes.h"
#include "app/l10n/age.h"
#include "app/l10n/app_localizations.h"
#include "common/iso_time.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace qm {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

ui::Icon regular(char32_t codePoint) { return ui::Icon::fromCodePoint(ui::IconFamily::faRegular, codePoint); }
ui::Icon solid(char32_t codePoint) { return ui::Icon::fromCodePoint(ui::IconFamily::faSolid, codePoint); }

// A time ahead of now is "just now".
QString ageText(std::int64_t ageMs, const AppLocalizations& texts) {
    const Age age = ageOf(std::max<std::int64_t>(ageMs, 0));
    switch (age.unit) {
    case Age::Unit::days: return texts.daysAgo(age.count);
    case Age::Unit::hours: return texts.hoursAgo(age.count);
    case Age::Unit::minutes: return texts.minutesAgo(age.count);
    case Age::Unit::now: break;
    }
    return texts.justNow();
}

}  // namespace

TicketStatusLook ticketStatusLook(const QString& status, const AppLocalizations& texts) {
    const QString lower = status.toLower();
    if (lower == QLatin1String("open")) return {texts.ticketOpen(), palette::color(palette::ticketStatus::open), regular(61842)};
    if (lower == QLatin1String("admin_responded")) return {texts.ticketResponded(), palette::color(palette::ticketStatus::responded), solid(62864)};
    if (lower == QLatin1String("user_responded")) return {texts.ticketPending(), palette::color(palette::ticketStatus::pending), regular(62034)};
    if (lower == QLatin1String("closed")) return {texts.ticketClosed(), palette::color(palette::ticketStatus::closed), solid(61453)};
    // A status not listed above is shown in capitals, so "on_hold" reads "ON_HOLD".
    return {status.toUpper(), palette::color(palette::ticketStatus::other), regular(61529)};
}

QString ticketStatusLabel(const QString& status, const AppLocalizations& texts) { return ticketStatusLook(status, texts).label; }

QString ticketListTimeText(const QString& isoTime, std::int64_t nowUtcMs, const AppLocalizations& texts) {
    if (isoTime.isEmpty()) return {};
    const auto time = parseIsoTime(isoTime);
    // Text that cannot be parsed as a time is shown as it stands.
    if (!time) return isoTime;
    const std::int64_t age = nowUtcMs - *time;
    // The division drops the part day, so 7 days and 23 hours still read as an age, and the date
    // starts at 8 full days. A time ahead of now gives a negative age and also takes this branch.
    if (age / kDayMs <= 7) return ageText(age, texts);
    // Converted to local time first, so the day is that of the user's calendar. Day 5 of month 3
    // begins "5/3/", without leading zeros.
    const QDate local = QDateTime::fromMSecsSinceEpoch(*time, Qt::UTC).toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(local.day()).arg(local.month()).arg(local.year());
}

QString messageTimeText(const QString& isoTime, std::int64_t nowUtcMs, const AppLocalizations& texts) {
    if (isoTime.isEmpty()) return {};
    // Cuts a fraction of more than six digits to six before parsing: ".123456789" becomes
    // ".123456", while shorter fractions stay as they are.
    static const QRegularExpression longFraction(QStringLiteral("\\.(\\d{6})\\d+"));
    QString cut = isoTime;
    cut.replace(longFraction, QStringLiteral(".\\1"));
    const auto time = parseIsoTime(cut);
    // Returns the text as it was received, not the shortened copy.
    if (!time) return isoTime;
    // Messages keep the relative wording at any age, unlike the list, which changes to a date.
    return ageText(nowUtcMs - *time, texts);
}

CounterLevel counterLevel(qsizetype length, qsizetype maximum, qsizetype warnAt, qsizetype dangerAt) {
    // Goes negative when the text is longer than the maximum, which ends in danger as long as
    // `dangerAt` is not negative.
    const qsizetype remaining = maximum - length;
    if (remaining >= warnAt) return CounterLevel::normal;
    if (remaining >= dangerAt) return CounterLevel::warning;
    return CounterLevel::danger;
}

QColor counterColor(CounterLevel level, const QColor& muted) {
    switch (level) {
    case CounterLevel::normal: return muted;
    case CounterLevel::warning: return palette::color(palette::counter::warning);
    case CounterLevel::danger: return palette::color(palette::counter::danger);
    }
    return muted;
}

}  // namespace qm
