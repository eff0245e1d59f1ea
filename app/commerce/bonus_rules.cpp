/*
 * Turns the raw bonus JSON into what the shop shows. BonusEntry::from reads a bonus tolerantly,
 * and shownBonuses uses it to sort the list by name, while the other functions map a name, a state
 * or a duration to colours, strengths and text. Nothing here keeps state, so the functions can be
 * called in any order.
 */
#include "app/commerce/bonus_rules.h"

#include "app/kit/palettes.h"
#include "app/l10n/app_localizations.h"
#include "app/service/model_json.h"

#include <QStringList>

#include <cmath>

namespace qm {
namespace {

// A missing key reads as false, and so does a value of another type, such as 1 or "true".
bool flag(const Json& bonus, const char* key) {
    const auto value = bonus.find(key);
    return value != bonus.end() && value->is_boolean() && value->get<bool>();
}

// A whole number without decimals, else one decimal.
QString shortNumber(double value) {
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
}

}  // namespace

BonusEntry BonusEntry::from(const Json& bonus) {
    BonusEntry entry;
    if (!bonus.is_object()) return entry;
    entry.name = model::anyText(bonus, "name");
    const auto days = bonus.find("days");
    if (days != bonus.end() && days->is_number()) entry.days = days->get<double>();
    entry.claimed = flag(bonus, "claimed");
    entry.available = flag(bonus, "available");
    return entry;
}

BonusState bonusStateOf(const BonusEntry& bonus) {
    if (bonus.available) return BonusState::available;
    if (bonus.claimed) return BonusState::claimed;
    return BonusState::locked;
}

BonusStrengths bonusStrengths(BonusState state) {
    switch (state) {
    case BonusState::available: return {0.15, 0.5, 1.0, 1.0};
    case BonusState::claimed: return {0.08, 0.3, 0.7, 0.7};
    case BonusState::locked: return {0.06, 0.2, 0.5, 0.5};
    }
    return {0.06, 0.2, 0.5, 0.5};
}

quint32 bonusColor(const QString& name) {
    if (name == QLatin1String(kWelcomeBonus)) return palette::bonus::welcome;
    if (name == QLatin1String(kReferBonus)) return palette::bonus::refer;
    return palette::bonus::other;
}

Json shownBonuses(const Json& bonuses) {
    // Two lists keep the service's order within each group: a, share, refer, b becomes share, a,
    // b.
    Json shares = Json::array();
    Json others = Json::array();
    if (!bonuses.is_array()) return shares;
    for (const Json& bonus : bonuses) {
        const QString name = BonusEntry::from(bonus).name;
        if (name == QLatin1String(kReferBonus)) continue;
        (name == QLatin1String(kShareBonus) ? shares : others).push_back(bonus);
    }
    for (Json& bonus : others) shares.push_back(std::move(bonus));
    return shares;
}

QString bonusTitle(const AppLocalizations& texts, const QString& name) {
    if (name == QLatin1String(kWelcomeBonus)) return texts.dailyBonus();
    if (name == QLatin1String(kReferBonus)) return texts.referBonus();
    if (name == QLatin1String(kShareBonus)) return texts.shareBonus();
    if (name.isEmpty()) return name;
    // "extra_spin" becomes "Extra Spin". Two underscores in a row give an empty word, which is
    // skipped below and leaves two spaces in the title.
    QStringList words = QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString& word : words) {
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString bonusDaysText(const AppLocalizations& texts, double days) {
    // The unit is the largest that gives at least 1: 0.5 days are 12 hours, 0.1 days are 2.4
    // hours, and 0.01 days are 0.24 hours, shown as 14 minutes after rounding 14.4.
    if (days >= 1) return texts.daysShort(shortNumber(days));
    const double hours = days * 24;
    if (hours < 1) return texts.minutesShort(std::llround(hours * 60));
    return texts.hoursShort(shortNumber(hours));
}

}  // namespace qm
