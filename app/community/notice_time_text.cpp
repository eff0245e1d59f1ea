/*
 * Turns a notice's UTC milliseconds into local date and time text: the overload for a notice picks
 * the locale and the clock, the other one builds the string.
 */
#include "app/community/notice_time_text.h"

#include "app/l10n/bidi_text.h"
#include "app/l10n/localization_scope.h"
#include "app/service/ticket_models.h"

#include <QDateTime>
#include <QRegularExpression>

namespace qm {

QString noticeTimeText(std::int64_t utcMs, const QLocale& locale, bool use24Hour) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toLocalTime();
    // Both parts through the locale, so the time has the date's digits (Persian, Burmese, ...).
    const QString time = locale.toString(local.time(), use24Hour ? QStringLiteral("HH:mm") : locale.timeFormat(QLocale::ShortFormat));
    return joinIsolated({locale.toString(local.date(), QLocale::ShortFormat), time}, QStringLiteral(" · "));
}

QString noticeTimeText(const Notice& notice, const QWidget* context) {
    const LocalizationScope* scope = LocalizationScope::of(context);
    // With no localization scope around the widget, QLocale() gives the application's default
    // locale.
    const QLocale locale = scope ? QLocale(scope->locale().name()) : QLocale();
    return noticeTimeText(notice.created, locale, platformUses24HourClock());
}

bool platformUses24HourClock() {
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // Quoted parts are literal text, not fields.
    format.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    // Qt writes the AM/PM field as a or ap in either case: "h:mm AP" means a 12-hour clock,
    // "HH:mm" a 24-hour one.
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

}  // namespace qm
