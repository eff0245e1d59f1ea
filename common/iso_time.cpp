/*
 * Converts between ISO 8601 text and milliseconds since 1970-01-01 UTC with plain integer
 * arithmetic. Reading walks the text once with a cursor, range-checks the fields and keeps the
 * written time apart from its zone offset; parseIso8601 then subtracts the offset and bounds the
 * result. The other readers build on it and differ in what they make of an empty or unparsable
 * text. Writing runs the other way, splitting off whole days and turning them back into a date.
 */
#include "common/iso_time.h"

#include "common/clock.h"

#include <cstdio>

namespace qm {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kFirstMs = -62'167'219'200'000;  // 0000-01-01T00:00:00.000Z
constexpr std::int64_t kLastMs = 253'402'300'799'999;   // 9999-12-31T23:59:59.999Z

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before. 1970-01-01 becomes year 1969, era 4, day 135080 of the era: 4 *
    // 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    // Division truncates toward zero, so years below 0 are shifted first to round down: -1 gives
    // era -1 and yearOfEra 399, not a negative remainder.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // (153 * m + 2) / 5 is the number of days before month m, counted from March as 0: 0, 31, 61,
    // 92 and so on.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. Day 1460, the first leap day
    // of an era, gives (1460 - 1) / 365 = 3; plain division would start year 4 a day early.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of daysFromCivil: day 31 gives mp 1, which is April, and day 31 -
    // 31 + 1 = 1.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

// The month must be 1 to 12, since it indexes the table; parseFields checks that first.
unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The fields as written: the time they name on their own, and the zone offset if any.
struct IsoFields {
    std::int64_t fieldsMs;
    std::optional<std::int64_t> offsetMs;
    int year, month, day, hour, minute, second, millisecond;
};

// A cursor over text it does not own. take, takeAnyOf and digits move it only on success, so a
// caller can try one alternative after another.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool take(QChar c) {
        if (atEnd() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    bool takeAnyOf(QStringView chars) {
        if (atEnd() || !chars.contains(m_text[m_pos])) return false;
        ++m_pos;
        return true;
    }
    std::optional<int> digits(int count) {
        if (m_text.size() - m_pos < count) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text[m_pos + i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        return value;
    }
    bool peekDigit() const {
        return !atEnd() && m_text[m_pos] >= QLatin1Char('0') && m_text[m_pos] <= QLatin1Char('9');
    }
    // A fraction of any length, read to the millisecond.
    int fractionMs() {
        int ms = 0;
        int place = 100;
        while (peekDigit()) {
            ms += (m_text[m_pos].unicode() - '0') * place;
            // After three digits place is 0, so further digits are consumed but add nothing: "5"
            // gives 500 and "1239" gives 123, cut and not rounded.
            place /= 10;
            ++m_pos;
        }
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<IsoFields> parseFields(QStringView text) {
    Reader in(text);
    IsoFields f{};
    const auto year = in.digits(4);
    if (!year || !in.take(QLatin1Char('-'))) return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take(QLatin1Char('-'))) return std::nullopt;
    const auto day = in.digits(2);
    if (!day || *month < 1 || *month > 12 || *day < 1 ||
        static_cast<unsigned>(*day) > daysInMonth(*year, *month)) {
        return std::nullopt;
    }
    f.year = *year;
    f.month = *month;
    f.day = *day;
    if (!in.atEnd()) {
        if (!in.takeAnyOf(u"Tt ")) return std::nullopt;
        const auto hour = in.digits(2);
        if (!hour || !in.take(QLatin1Char(':'))) return std::nullopt;
        const auto minute = in.digits(2);
        if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
        f.hour = *hour;
        f.minute = *minute;
        if (in.take(QLatin1Char(':'))) {
            const auto second = in.digits(2);
            if (!second || *second > 59) return std::nullopt;
            f.second = *second;
            if (in.takeAnyOf(u".,")) {
                if (!in.peekDigit()) return std::nullopt;
                f.millisecond = in.fractionMs();
            }
        }
        if (in.takeAnyOf(u"Zz")) {
            f.offsetMs = 0;
        } else if (!in.atEnd()) {
            const int sign = in.take(QLatin1Char('-')) ? -1 : (in.take(QLatin1Char('+')) ? 1 : 0);
            const auto offsetHours = in.digits(2);
            if (sign == 0 || !offsetHours || *offsetHours > 23) return std::nullopt;
            int offsetMinutes = 0;
            if (!in.atEnd()) {
                // The colon is optional but minutes after it are not: "+05", "+0530" and "+05:30"
                // pass, "+05:" fails.
                in.take(QLatin1Char(':'));
                const auto minutes = in.digits(2);
                if (!minutes || *minutes > 59) return std::nullopt;
                offsetMinutes = *minutes;
            }
            f.offsetMs = sign * (*offsetHours * 60 + offsetMinutes) * std::int64_t{60'000};
        }
        if (!in.atEnd()) return std::nullopt;
    }
    f.fieldsMs = daysFromCivil(f.year, f.month, f.day) * kMsPerDay +
                 ((f.hour * 60 + f.minute) * 60 + f.second) * std::int64_t{1000} + f.millisecond;
    return f;
}

}  // namespace

std::optional<std::int64_t> parseIso8601(QStringView text) {
    const auto fields = parseFields(text);
    if (!fields) return std::nullopt;
    // A positive offset is ahead of UTC, so it is subtracted: 1970-01-01T02:00+02:00 gives
    // 7'200'000 - 7'200'000 = 0.
    const std::int64_t utcMs = fields->fieldsMs - fields->offsetMs.value_or(0);
    // Only times that formatIsoUtc can write back: an offset must not leave years 0000-9999.
    if (utcMs < kFirstMs || utcMs > kLastMs) return std::nullopt;
    return utcMs;
}

Result<std::int64_t> parseIsoTime(QStringView text) {
    if (text.isEmpty()) return nowUtc();
    if (const auto time = parseIso8601(text)) return *time;
    return Error::format(QStringLiteral("not an ISO 8601 time: \"%1\"").arg(text));
}

std::optional<std::int64_t> parseIsoTimeOrNull(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    return parseIso8601(text);
}

std::int64_t parseResponseTime(QStringView text) { return parseIso8601(text).value_or(nowUtc()); }

std::int64_t nowUtc() { return Clock::instance().nowUtcMs(); }

bool isPastOrEmpty(QStringView text) {
    const auto time = parseIsoTimeOrNull(text);
    return !time || *time < nowUtc();
}

QString formatIsoUtc(std::int64_t utcMs) {
    // Rounds down, so times before 1970 fall in the right day: -1 gives day -1 and inDay
    // 86'399'999, written as 1969-12-31T23:59:59.999Z.
    const std::int64_t days = (utcMs >= 0 ? utcMs : utcMs - (kMsPerDay - 1)) / kMsPerDay;
    const std::int64_t inDay = utcMs - days * kMsPerDay;
    const auto date = civilFromDays(days);
    // One format call: a long list writes thousands of these.
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(date.year),
                                     date.month, date.day, static_cast<long long>(inDay / 3'600'000),
                                     static_cast<long long>(inDay / 60'000 % 60), static_cast<long long>(inDay / 1000 % 60),
                                     static_cast<long long>(inDay % 1000));
    return QString::fromLatin1(text, length);
}

}  // namespace qm
