#pragma once

#include "common/json.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>

namespace qm {

// A user id as the account pages show it: a UUID-like id of five or more groups shows its
// first and fifth group around "-****-"; any other id shows whole.
QString maskAccountId(const QString& id);

// The first ten characters of the registration date (the day of an ISO time), or "-" when
// there is none.
QString registrationDateText(const std::optional<QString>& date);

// The membership's "status"; a missing map or status counts as "expired".
QString membershipStatusOf(const std::optional<Json>& membership);
bool isMembershipActive(const std::optional<Json>& membership);

// The profile's status chip: "" while the membership is still loading, then "Trial",
// "Member" or "Expired" (fixed words, the same in every language).
QString membershipStatusLabel(const std::optional<Json>& membership, bool loading);
// The chip's left-to-right gradient for a label.
std::pair<QColor, QColor> statusChipColors(const QString& label);

// The colours of a membership state ("active", "trial", anything else as "expired").
struct MembershipPalette {
    QColor primary;
    QColor secondary;
    QColor cardGradientStart;
    QColor cardGradientEnd;
    QColor borderColor;
    QColor shadowColor;
};
MembershipPalette membershipPalette(const QString& state);

// The days of the "refer_bonus" in the bonus list, as a whole number; none without one.
std::optional<qint64> referBonusDays(const Json& bonuses);

}  // namespace qm
