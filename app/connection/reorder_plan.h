#pragma once

#include "app/connection/config_inventory.h"
#include "app/connection/node_probe.h"
#include "common/json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qm {

// The rank of a group through which no preferred node is reachable.
inline constexpr int kNoRank = 1 << 30;

// How a connect reorders the urltest groups: which nodes to put first, best first, and which
// to put last.
struct ReorderPlan {
    bool ok = false;
    QString outcome;
    int stage = 0;
    QStringList preferred;
    QStringList unreachable;  // inventory order
    QStringList locked;       // locked country groups, inventory order

    bool operator==(const ReorderPlan&) const = default;
};

// What one connect did, logged once.
struct ConnectOutcome {
    bool reordered = false;
    QString reason;
    int stage = 0;
    int promoted = 0;
    int failedLast = 0;
    int nodes = 0;

    QString text() const;
};

// Exactly two ASCII letters.
bool isCountryCode(const QString& tag);

// How many reachable nodes a connect promotes at each stage.
int promotedAtStage(int stage);

ReorderPlan planReorder(const QString& entry, const std::function<bool(const QString&)>& isLocked, int stage,
                        const NodeInventory& inventory, const QHash<QString, NodeHealth>& fresh);

struct UrltestRewrite {
    enum class Outcome { Refused, Unchanged, Rewritten };
    Outcome outcome = Outcome::Refused;
    Json config;  // set when Rewritten
};

// Reorders the members of every urltest group by the plan. The rewrite is refused unless it
// changed nothing but the order of urltest members and added no structural issue.
UrltestRewrite reorderUrltestMembers(const Json& config, const ReorderPlan& plan);

bool sameOutsideOutbounds(const Json& before, const Json& after);
bool sameOutboundsExceptUrltestOrder(const Json& before, const Json& after);

}  // namespace qm
