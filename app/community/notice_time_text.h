#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

class QWidget;

namespace qm {

struct Notice;

// "<date> · <time>" of a moment in local time: the date in the locale's short form, then the
// hour and minute on a 24-hour clock, or in the locale's own form (12-hour with AM/PM in
// English) when the 24-hour clock is off. Both parts use the locale's digits, and each is kept
// whole in a right-to-left line.
QString noticeTimeText(std::int64_t utcMs, const QLocale& locale, bool use24Hour);

// The notice's creation time in the app's language and the platform's choice of clock.
QString noticeTimeText(const Notice& notice, const QWidget* context);

// The session's regional time format asks for a 24-hour clock (no AM/PM marker in it).
bool platformUses24HourClock();

}  // namespace qm
