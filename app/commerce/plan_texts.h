#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The localised texts of plan cards: badges, durations and the feature lines.
namespace qm {

class AppLocalizations;

// The badge of a card ("Best Value", "Most Popular" or the shop's "MOST_POPULAR", "Great
// Deal") in the user's language; another badge as it is, none or empty as the empty text.
QString badgeText(const AppLocalizations& texts, const std::optional<QString>& badge);

// A period of `days` as whole days, else whole hours, else whole minutes, with its unit.
QString planDurationText(const AppLocalizations& texts, double days);

// The six feature lines every plan offers.
QStringList planFeatureLines(const AppLocalizations& texts);

}  // namespace qm
