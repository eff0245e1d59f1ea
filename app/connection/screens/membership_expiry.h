#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qm {

// The first text whose trimmed form is not empty, as it was given; none when neither.
std::optional<QString> firstNonEmpty(const std::optional<QString>& a, const std::optional<QString>& b);

// The trimmed text as an ISO 8601 time (no zone designator reads as UTC); none when empty
// or unparsable.
std::optional<std::int64_t> parseExpiryDate(const std::optional<QString>& text);

// True when the text names a time before the current UTC time; a missing or unreadable text
// has not expired.
bool hasExpired(const std::optional<QString>& text);

}  // namespace qm

class QWidget;

namespace qm {

// The membership's expiry as the app knows it above `context`: the account's, else the one
// the settings store kept.
std::optional<QString> membershipExpiryText(const QWidget* context);

}  // namespace qm
