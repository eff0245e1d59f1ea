#pragma once

#include "common/json.h"
#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace qm {

class AppLocalizations;

struct TierStyle {
    const char* name;
    const char* iconName;
    QColor color;
    QColor gradientStart;
    QColor gradientEnd;
};

const std::array<TierStyle, 5>& tierStyles();
// clamp(level - 1, 0, 4), and the style after it (Diamond stays Diamond).
int tierStyleIndex(qint64 level);
int nextTierStyleIndex(qint64 level);

// The Material icon of a style's icon name; the medal for any other name.
ui::Icon tierIconFor(const QString& iconName);
// The catalogue's name for the five tier names (exact match), any other name unchanged.
QString tierDisplayName(const AppLocalizations& texts, const QString& name);

// How a referral distance (1 = referred directly) is drawn; distances past 5 are grey.
QColor distanceColor(qint64 distance);
ui::Icon distanceIcon(qint64 distance);
QString distanceName(const AppLocalizations& texts, qint64 distance);

// A rate as received: 20 -> "20", 2.5 -> "2.5", 10.0 -> "10.0".
QString rateText(const Json& rate);

// What entering a tier takes: members, or commission earned, in cents.
struct TierThreshold {
    qint64 members = 50;
    double commissionCents = 50000;
};
TierThreshold readTierThreshold(const Json& tier);

// One card of the rewards tab: distance j + 1 of the current tier.
struct DistanceRow {
    qint64 distance = 1;
    qint64 members = 0;
    qint64 newThisMonth = 0;
    double commissionCents = 0;
    Json rate;
};

// The user's way to the next tier; reaching either threshold is enough.
struct NextTierProgress {
    QString name;  // as the rules name it; shown through tierDisplayName
    int styleIndex = 0;
    qint64 totalMembers = 0;
    TierThreshold threshold;
    double totalEarnedCents = 0;

    bool membersReached() const { return totalMembers >= threshold.members; }
    bool commissionReached() const { return totalEarnedCents >= threshold.commissionCents; }
    // Filled share of each bar, 0..1; a zero threshold counts as reached.
    double memberFraction() const;
    double commissionFraction() const;
};

// What the provider holds of the referral programme, as the rewards tab reads it.
struct TierInputs {
    qint64 level = 1;
    Json rewards = Json::array();
    std::map<int, int> countsByLevel;
    std::map<int, int> thisMonthByLevel;
    Json commissionStats = Json::object();
};

struct TierContent {
    bool rulesMissing = true;  // no tiers loaded: the tab shows the empty-response text
    std::vector<DistanceRow> rows;
    std::optional<NextTierProgress> next;
};

TierContent buildTierContent(const TierInputs& inputs);

}  // namespace qm
