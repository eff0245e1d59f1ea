#pragma once

#include "common/result.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The one ISO-8601 reader and writer. Times are milliseconds since 1970-01-01 UTC.
namespace qm {

// "YYYY-MM-DD", or that with "T" (or a blank) and "HH:mm", optional ":ss" and an optional
// fraction of any length (read to the millisecond), then "Z", "±hh:mm", "±hhmm", "±hh" or
// no zone, which reads as UTC. Anything else, including out-of-range fields and times that
// an offset moves out of the years 0000 to 9999, is none.
std::optional<std::int64_t> parseIso8601(QStringView text);

// Dates of the JSON models: an empty text is the current time; a text without a zone is
// UTC; a text that does not parse is a Format error.
Result<std::int64_t> parseIsoTime(QStringView text);

// As parseIsoTime, but none for an empty or unparsable text.
std::optional<std::int64_t> parseIsoTimeOrNull(QStringView text);

// Times of ticket responses: an empty or unparsable text is the current time; a text
// without a zone is UTC, as every service time is.
std::int64_t parseResponseTime(QStringView text);

// The current time from the clock.
std::int64_t nowUtc();

// True for an empty or unparsable text, or a time strictly before now.
bool isPastOrEmpty(QStringView text);

// "YYYY-MM-DDTHH:mm:ss.SSSZ".
QString formatIsoUtc(std::int64_t utcMs);

}  // namespace qm
