#pragma once

#include "common/json.h"
#include "platform/toolkit/ui/icon.h"

#include <QString>

#include <cstdint>

// What the shop's membership card says of a membership: its title, status word and icon,
// dates, remaining time and how much of the period is left.
namespace qm {

class AppLocalizations;

// "Active", "Expired" or "Trial" for those words in any case; any other status as it is.
QString membershipStatusLabel(const AppLocalizations& texts, const QString& status);

// The status (else the status label) named as a membership in the language's own word order,
// e.g. "Active Membership", "عضوية تجريبية"; "Membership Status" when the map has neither.
QString membershipTitle(const AppLocalizations& texts, const Json& membership);

// A check for active, a clock turning back for trial, a cross for expired, a card otherwise.
ui::Icon membershipStatusIcon(const QString& status);

// Day/month/year of a UTC instant, without leading zeros: 1/1/1970.
QString membershipDateText(std::int64_t utcMs);

// Days left when there is a day, else minutes below an hour, else hours.
QString membershipRemainingText(const AppLocalizations& texts, std::int64_t daysLeft, std::int64_t hoursLeft,
                                std::int64_t minutesLeft);

// How pressing the remaining time is: a week or less, two weeks or less, or more.
enum class RemainingUrgency { urgent, soon, calm };
RemainingUrgency remainingUrgency(std::int64_t daysLeft);

// The share of the period from "updated_at" to "expired_at" still left at `nowMs`, from 0 to
// 1; 0 when either is missing or unreadable.
double membershipProgress(const QString& updatedAt, const QString& expiredAt, std::int64_t nowMs);

}  // namespace qm
