#pragma once

#include "common/json.h"

#include <QString>

// The bonus cards' rules: which bonuses show and in what order, their state, colour, title
// and duration text.
namespace qm {

class AppLocalizations;

// One bonus as the service lists it; missing keys read as empty, 0 and false.
struct BonusEntry {
    QString name;
    double days = 0;
    bool claimed = false;
    bool available = false;

    static BonusEntry from(const Json& bonus);
};

inline constexpr char kWelcomeBonus[] = "welcome_bonus";
inline constexpr char kReferBonus[] = "refer_bonus";
inline constexpr char kShareBonus[] = "share_bonus";

// Available, else claimed, else locked.
enum class BonusState { available, claimed, locked };
BonusState bonusStateOf(const BonusEntry& bonus);

// How strongly a signed-in card shows its colour in a state (fractions of full strength).
struct BonusStrengths {
    double backgroundTint;
    double border;
    double content;
    double ribbon;
};
BonusStrengths bonusStrengths(BonusState state);

// Teal for the welcome bonus, orange for the refer bonus, purple for every other.
quint32 bonusColor(const QString& name);

// The bonuses the shop shows: without the refer bonus, the share bonus first, otherwise in
// the service's order.
Json shownBonuses(const Json& bonuses);

// The three known names in the user's language; any other name in title case.
QString bonusTitle(const AppLocalizations& texts, const QString& name);

// "3d", "1.5d", "12h", "2.4h" or "14m".
QString bonusDaysText(const AppLocalizations& texts, double days);

}  // namespace qm
