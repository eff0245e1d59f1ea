/*
 * Turns a tier level and the service's reward rules into tier content: a style, a row per distance
 * the level reaches, and progress towards the next tier. buildTierContent picks the reward entry
 * by level, joins its rates with member counts and earnings, then reads the following entry's
 * threshold for the progress part. Levels and distances count from 1 while the style table, the
 * reward list and the count maps count from 0, so the code shifts by one between them. Missing
 * fields fall back to zeros, defaults or empty text.
 */
#include "app/community/referral_tiers.h"

#include "app/kit/palettes.h"
#include "app/l10n/app_localizations.h"

#include <algorithm>

namespace qm {
namespace {

// Must match the length of tierStyles and of the getters in tierDisplayName, since the clamp and
// the loop rely on it for their indexes.
constexpr int kStyleCount = 5;

TierStyle tierStyle(const char* name, const char* iconName, const palette::TierColors& colors) {
    return {name, iconName, palette::color(colors.color), palette::color(colors.gradientStart),
            palette::color(colors.gradientEnd)};
}

// Level 1 gives 0 and level 5 gives 4; 0 or less stays at 0 and 9 stays at 4, so the result can
// index tierStyles directly.
qint64 clampedStyleIndex(qint64 level) { return std::clamp<qint64>(level - 1, 0, kStyleCount - 1); }

std::map<qint64, double> commissionByDistance(const Json& stats) {
    std::map<qint64, double> cents;
    const auto byDistance = stats.is_object() ? stats.find("by_distance") : stats.end();
    if (byDistance == stats.end() || !byDistance->is_object()) return cents;
    for (const auto& [key, value] : byDistance->items()) {
        bool ok = false;
        const qint64 distance = QString::fromStdString(key).toLongLong(&ok);
        // Keys are distances written as text: "2" fills cents[2], and a key that is not a whole
        // number is skipped. A value that is not a number counts as 0.
        if (ok) cents[distance] = value.is_number() ? value.get<double>() : 0;
    }
    return cents;
}

int countAt(const std::map<int, int>& counts, int index) {
    const auto found = counts.find(index);
    return found != counts.end() ? found->second : 0;
}

double fraction(double value, double threshold) {
    // A threshold of 0 or less counts as met, which also avoids dividing by zero. Otherwise 3 of
    // 12 gives 0.25 and 15 of 12 stops at 1.
    if (threshold <= 0) return 1;
    return std::clamp(value / threshold, 0.0, 1.0);
}

}  // namespace

const std::array<TierStyle, 5>& tierStyles() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // position is the level less one, so reordering would change which level gets which style.
    static const std::array<TierStyle, 5> styles{{
        tierStyle("Bronze", "workspace_premium", palette::kTiers[0]),
        tierStyle("Silver", "military_tech", palette::kTiers[1]),
        tierStyle("Gold", "emoji_events", palette::kTiers[2]),
        tierStyle("Platinum", "stars", palette::kTiers[3]),
        tierStyle("Diamond", "diamond", palette::kTiers[4]),
    }};
    return styles;
}

int tierStyleIndex(qint64 level) { return int(clampedStyleIndex(level)); }
// Level 2 gives 2, while level 5 stays at 4 because no style follows the last.
int nextTierStyleIndex(qint64 level) { return std::min(tierStyleIndex(level) + 1, kStyleCount - 1); }

ui::Icon tierIconFor(const QString& iconName) {
    for (const TierStyle& style : tierStyles()) {
        // Only icon names from the style table reach material(); another name gets the fixed glyph
        // below.
        if (iconName == QLatin1String(style.iconName)) return ui::Icon::material(iconName);
    }
    return ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF5A2);
}

QString tierDisplayName(const AppLocalizations& texts, const QString& name) {
    using Getter = QString (AppLocalizations::*)() const;
    // Same order as tierStyles, since the loop uses one index for both.
    static const std::array<Getter, 5> getters{&AppLocalizations::bronze, &AppLocalizations::silver,
                                               &AppLocalizations::gold, &AppLocalizations::platinum,
                                               &AppLocalizations::diamond};
    for (int i = 0; i < kStyleCount; ++i) {
        if (name == QLatin1String(tierStyles()[i].name)) return (texts.*getters[i])();
    }
    return name;
}

QColor distanceColor(qint64 distance) {
    const auto& colors = palette::kReferralDistances;
    return palette::color(distance >= 1 && distance <= qint64(colors.size()) ? colors[std::size_t(distance - 1)]
                                                                             : palette::kReferralDistanceBeyond);
}

ui::Icon distanceIcon(qint64 distance) {
    using ui::IconFamily;
    switch (distance) {
    case 1: return ui::Icon::fromCodePoint(IconFamily::faRegular, 0xF007);
    case 2: return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF500);
    case 3: return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xE533);
    case 4: return ui::Icon::fromCodePoint(IconFamily::faRegular, 0xF2B5);
    default: return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF57D);
    }
}

QString distanceName(const AppLocalizations& texts, qint64 distance) {
    switch (distance) {
    case 1: return texts.directReferral();
    case 2: return texts.secondaryReferral();
    case 3: return texts.tertiaryReferral();
    case 4: return texts.quaternaryReferral();
    case 5: return texts.quinaryReferral();
    // Distance 6 reads as the direct referral text followed by " L6".
    default: return texts.directReferral() + QStringLiteral(" L") + QString::number(distance);
    }
}

QString rateText(const Json& rate) {
    // The JSON writer prints integers bare and reals in their shortest form with a point.
    return rate.is_number() ? QString::fromStdString(rate.dump()) : QStringLiteral("0");
}

TierThreshold readTierThreshold(const Json& tier) {
    TierThreshold threshold;
    const auto found = tier.is_object() ? tier.find("threshold") : tier.end();
    if (found == tier.end()) return threshold;
    // Two shapes are read: a bare integer is the member count alone, while an object may carry
    // both "member" and "commission". A real such as 5.0 is not an integer here, so members keeps
    // its default.
    if (found->is_number_integer()) {
        threshold.members = found->get<qint64>();
    } else if (found->is_object()) {
        const auto member = found->find("member");
        if (member != found->end() && member->is_number_integer()) threshold.members = member->get<qint64>();
        threshold.commissionCents = numberAt(*found, "commission").value_or(threshold.commissionCents);
    }
    return threshold;
}

double NextTierProgress::memberFraction() const { return fraction(double(totalMembers), double(threshold.members)); }
double NextTierProgress::commissionFraction() const { return fraction(totalEarnedCents, threshold.commissionCents); }

TierContent buildTierContent(const TierInputs& inputs) {
    TierContent content;
    const Json& rewards = inputs.rewards;
    // Without rules the content goes back with rulesMissing as constructed. The check also keeps
    // rewards.size() - 1 below from wrapping round on an empty list.
    if (!rewards.is_array() || rewards.empty()) return content;
    content.rulesMissing = false;

    const std::size_t styleIndex = std::size_t(clampedStyleIndex(inputs.level));
    // With fewer rewards than styles the last one stands in: level 5 with three rewards reads
    // index min(4, 2) = 2.
    const Json& tier = rewards[std::min(styleIndex, rewards.size() - 1)];
    Json rates = Json::array();
    // The direct rate goes first and the indirect ones follow, so rates[j] belongs to distance j +
    // 1.
    rates.push_back(tier.is_object() ? tier.value("direct_commission", Json(0)) : Json(0));
    const auto indirect = tier.is_object() ? tier.find("indirect_commission") : tier.end();
    if (indirect != tier.end() && indirect->is_array()) {
        for (const Json& rate : *indirect) rates.push_back(rate);
    }

    const auto earnedByDistance = commissionByDistance(inputs.commissionStats);
    // The level caps how deep the rows go: at level 2 with five rates, j takes 0 and 1, giving
    // distances 1 and 2. Level 0 gives no rows.
    for (std::size_t j = 0; j < rates.size() && qint64(j) < inputs.level; ++j) {
        DistanceRow row;
        row.distance = qint64(j) + 1;
        row.members = countAt(inputs.countsByLevel, int(j));
        row.newThisMonth = countAt(inputs.thisMonthByLevel, int(j));
        // Earnings are keyed by distance from 1, unlike the two count maps, which take j.
        const auto earned = earnedByDistance.find(row.distance);
        row.commissionCents = earned != earnedByDistance.end() ? earned->second : 0;
        row.rate = rates[j];
        content.rows.push_back(std::move(row));
    }

    const std::size_t nextIndex = styleIndex + 1;
    const bool hasNext = nextIndex < rewards.size();
    // Level 1 and the last level get no progress part. At level 3 of five rewards, rewards[3] is
    // the next tier.
    if (inputs.level > 1 && inputs.level < qint64(rewards.size()) && hasNext) {
        NextTierProgress next;
        const Json& nextTier = rewards[nextIndex];
        // The check must come before the read, as operator[] on a const object requires the key to
        // exist.
        next.name = nextTier.is_object() && nextTier.value("name", Json()).is_string()
                        ? QString::fromStdString(nextTier["name"].get<std::string>())
                        : QString();
        next.styleIndex = nextTierStyleIndex(inputs.level);
        // Adds up every level in the map, including those deeper than the rows above.
        for (const auto& [level, count] : inputs.countsByLevel) next.totalMembers += count;
        next.threshold = readTierThreshold(nextTier);
        next.totalEarnedCents = numberAt(inputs.commissionStats, "total_earned").value_or(0);
        content.next = std::move(next);
    }
    return content;
}

}  // namespace qm
