/*
 * Turns periods, distances, record times and cent amounts into display text. Words come from the
 * AppLocalizations passed in; an input without a catalogue entry falls back to itself or its
 * number, and an unreadable time to empty text. The functions do not call each other and share no
 * state.
 */
#include "app/community/referral_team_texts.h"

#include "app/community/referral_team.h"
#include "app/kit/currency_display.h"
#include "app/l10n/app_localizations.h"
#include "common/iso_time.h"

#include <QDateTime>

#include <array>

namespace qm {

QString periodLabel(const AppLocalizations& texts, const QString& period) {
    if (period == QLatin1String("day")) return texts.day();
    if (period == QLatin1String("week")) return texts.week();
    if (period == QLatin1String(kPeriodMonth)) return texts.month();
    if (period == QLatin1String(kPeriodYear)) return texts.year();
    return period;
}

QString distanceLabel(const AppLocalizations& texts, qint64 distance) {
    switch (distance) {
    case 1: return texts.d1();
    case 2: return texts.d2();
    case 3: return texts.d3();
    // Takes 0 and negatives as well as far levels: 4 gives "D4", 0 gives "D0".
    default: return QStringLiteral("D") + QString::number(distance);
    }
}

QString recordDateText(const AppLocalizations& texts, const QString& time) {
    using Month = QString (AppLocalizations::*)() const;
    // Holds member pointers rather than strings, so the shared table still follows the language of
    // the texts given to each call.
    static const std::array<Month, 12> months{&AppLocalizations::jan, &AppLocalizations::feb, &AppLocalizations::mar,
                                              &AppLocalizations::apr, &AppLocalizations::may, &AppLocalizations::jun,
                                              &AppLocalizations::jul, &AppLocalizations::aug, &AppLocalizations::sep,
                                              &AppLocalizations::oct, &AppLocalizations::nov, &AppLocalizations::dec};
    // A time without a zone reads as UTC, which keeps it as written.
    const auto utcMs = parseIso8601(time);
    if (!utcMs) return {};
    const QDate date = QDateTime::fromMSecsSinceEpoch(*utcMs, Qt::UTC).date();
    // An invalid QDate reports month 0, which would index the table at -1 below.
    if (!date.isValid()) return {};
    return QString::number(date.day()) + QLatin1Char(' ') + (texts.*months[date.month() - 1])() + QLatin1Char(' ') +
           QString::number(date.year());
}

QString commissionAmountText(std::int64_t cents) {
    const QString amount = formatPriceAud(double(cents));
    // Zero takes the plus too; a negative amount is returned as the formatter wrote it.
    return cents < 0 ? amount : QStringLiteral("+") + amount;
}

}  // namespace qm
