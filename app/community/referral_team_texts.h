#pragma once

#include <QString>

#include <cstdint>

namespace qm {

class AppLocalizations;

// The earnings picker's label of a period ("month", "year", ...); another text as given.
QString periodLabel(const AppLocalizations& texts, const QString& period);

// "D1", "D2", "D3" from the catalogue, else "D" and the distance.
QString distanceLabel(const AppLocalizations& texts, qint64 distance);

// "5 Mar 2025": the date as written when the time has no zone, else in UTC; empty for a
// time that does not read.
QString recordDateText(const AppLocalizations& texts, const QString& time);

// A commission's amount: "+A$1.50"; a reversed one keeps its own sign, "-A$1.50".
QString commissionAmountText(std::int64_t cents);

}  // namespace qm
