/*
 * Turns fresh probe results into a new member order for the urltest groups of a configuration.
 * planReorder() sorts the candidates under the entry group and records which nodes go first and
 * which go last, or declines with a reason. reorderUrltestMembers() applies such a plan to a copy
 * of the configuration, ranking nested groups through GroupRanks. The copy is returned only after
 * the two comparison functions and the validator have accepted it, so the caller's configuration
 * is never modified.
 */
#include "app/connection/reorder_plan.h"

#include "app/connection/config_validator.h"
#include "common/utf8.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace qm {
namespace {

// The order of the values matters: planReorder() sorts by it, smallest first.
enum class Fresh { Reachable, Unknown, Unreachable };

// A node without a probe result is Unknown, which neither promotes it nor moves it to the end.
Fresh freshnessOf(const NodeEndpoint& endpoint, const QHash<QString, NodeHealth>& fresh) {
    const auto it = fresh.constFind(probeKey(endpoint));
    if (it == fresh.cend()) return Fresh::Unknown;
    return it->reachable ? Fresh::Reachable : Fresh::Unreachable;
}

// `ok` stays false, which makes reorderUrltestMembers() refuse the plan.
ReorderPlan declined(const char* outcome, int stage) {
    ReorderPlan plan;
    plan.outcome = QString::fromLatin1(outcome);
    plan.stage = stage;
    return plan;
}

QString textOf(const Json& value) {
    return value.is_string() ? fromStdString(value.get_ref<const std::string&>()) : QString();
}

// Equal sizes plus every key of `a` being in `b` means equal key sets, so the other direction
// needs no check.
bool sameKeys(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    return std::all_of(a.items().begin(), a.items().end(), [&b](const auto& item) { return b.contains(item.key()); });
}

// Sorting both sides lets two member lists compare equal in any order while duplicates still
// count: [a, a, b] differs from [a, b, b].
Json sortedMembers(const Json& members) {
    Json sorted = members;
    if (sorted.is_array()) std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The best preferred rank reachable through a group; locked groups never rank.
class GroupRanks {
public:
    // Keeps references only, so the inventory, ranks and locked set must outlive this object.
    GroupRanks(const NodeInventory& inventory, const QHash<QString, int>& nodeRanks, const QSet<QString>& locked)
        : m_inventory(inventory), m_nodeRanks(nodeRanks), m_locked(locked) {}

    int rankOf(const QString& tag) {
        QSet<QString> visiting;
        return rank(tag, visiting);
    }

private:
    int rank(const QString& tag, QSet<QString>& visiting) {
        // A node that is not preferred has no rank of its own, so it cannot lift the group that
        // holds it.
        if (m_inventory.endpoint(tag)) return m_nodeRanks.value(tag, kNoRank);
        const auto* group = m_inventory.group(tag);
        if (!group || m_locked.contains(tag)) return kNoRank;
        if (const auto known = m_ranked.constFind(tag); known != m_ranked.cend()) return *known;
        // Groups may contain each other; one already on the current path adds nothing, which ends
        // the recursion.
        if (visiting.contains(tag)) return kNoRank;
        visiting.insert(tag);
        int best = kNoRank;
        // The best member decides: members ranked 2, 0 and kNoRank give the group rank 0.
        for (const auto& member : group->members) best = std::min(best, rank(member, visiting));
        visiting.remove(tag);
        m_ranked.insert(tag, best);
        return best;
    }

    const NodeInventory& m_inventory;
    const QHash<QString, int>& m_nodeRanks;
    const QSet<QString>& m_locked;
    QHash<QString, int> m_ranked;
};

}  // namespace

QString ConnectOutcome::text() const {
    return QStringLiteral("reordered=%1 reason=%2 stage=%3 promoted=%4 failed-last=%5 nodes=%6")
        .arg(reordered ? QStringLiteral("true") : QStringLiteral("false"), reason)
        .arg(stage)
        .arg(promoted)
        .arg(failedLast)
        .arg(nodes);
}

bool isCountryCode(const QString& tag) {
    static const QRegularExpression twoLetters(QStringLiteral("^[A-Za-z]{2}$"));
    return twoLetters.match(tag).hasMatch();
}

// From stage 2 on nothing is promoted, and a plan can then only move unreachable nodes to the end.
int promotedAtStage(int stage) {
    switch (stage) {
    case 0: return 3;
    case 1: return 6;
    default: return 0;
    }
}

ReorderPlan planReorder(const QString& entry, const std::function<bool(const QString&)>& isLocked, int stage,
                        const NodeInventory& inventory, const QHash<QString, NodeHealth>& fresh) {
    if (!inventory.group(entry)) return declined("entry-not-a-group", stage);
    QStringList locked;
    for (const auto& group : inventory.groups()) {
        // An empty predicate locks nothing.
        if (isLocked && isLocked(group.tag)) locked << group.tag;
    }
    if (locked.contains(entry)) return declined("entry-locked", stage);
    auto candidates = collectCandidates(inventory, entry, [&locked](const QString& tag) { return locked.contains(tag); });
    if (candidates.empty()) return declined("no-candidates", stage);

    // Reachable nodes come first, the smaller latencyMs leading, then unknown ones, then
    // unreachable ones. For example, A unreachable, B at 120, C unknown and D at 80 become D, B,
    // C, A. Inventory order settles ties.
    std::stable_sort(candidates.begin(), candidates.end(), [&fresh](const NodeEndpoint& a, const NodeEndpoint& b) {
        const Fresh fa = freshnessOf(a, fresh);
        const Fresh fb = freshnessOf(b, fresh);
        if (fa != fb) return fa < fb;
        if (fa == Fresh::Reachable) {
            const auto la = fresh.value(probeKey(a)).latencyMs;
            const auto lb = fresh.value(probeKey(b)).latencyMs;
            if (la != lb) return la < lb;
        }
        return a.index < b.index;
    });
    QStringList reachable;
    for (const auto& candidate : candidates) {
        if (freshnessOf(candidate, fresh) == Fresh::Reachable) reachable << candidate.tag;
    }
    // With no reachable candidate the plan is declined, even if some nodes are known to be
    // unreachable.
    if (reachable.isEmpty()) return declined("nothing-reachable", stage);

    ReorderPlan plan;
    plan.stage = stage;
    // Five reachable nodes give three preferred ones at stage 0 and all five at stage 1, since
    // mid() stops at the end of the list.
    plan.preferred = reachable.mid(0, promotedAtStage(stage));
    // Taken from the whole inventory, not just from the candidates under the entry, because every
    // urltest group is reordered later.
    for (const auto& endpoint : inventory.endpoints()) {
        if (freshnessOf(endpoint, fresh) == Fresh::Unreachable) plan.unreachable << endpoint.tag;
    }
    if (plan.preferred.isEmpty() && plan.unreachable.isEmpty()) return declined("nothing-to-reorder", stage);
    plan.ok = true;
    plan.outcome = QStringLiteral("ok");
    plan.locked = locked;
    return plan;
}

UrltestRewrite reorderUrltestMembers(const Json& config, const ReorderPlan& plan) {
    if (!plan.ok) return {};
    // A configuration that cannot be parsed, or that yields no inventory, is refused like a failed
    // plan.
    const auto parsed = parseNodeInventory(config);
    if (!parsed || !*parsed) return {};
    const NodeInventory& inventory = **parsed;

    QHash<QString, int> nodeRanks;
    for (int j = 0; j < plan.preferred.size(); ++j) {
        // Preferred tags that are not nodes of this configuration are skipped, and a repeated tag
        // keeps its first, better rank.
        if (inventory.endpoint(plan.preferred[j]) && !nodeRanks.contains(plan.preferred[j])) {
            nodeRanks.insert(plan.preferred[j], j);
        }
    }
    const bool useGroupRanks = plan.stage < 2 && !nodeRanks.isEmpty();
    const QSet<QString> unreachable(plan.unreachable.begin(), plan.unreachable.end());
    const QSet<QString> locked(plan.locked.begin(), plan.locked.end());
    GroupRanks groupRanks(inventory, nodeRanks, locked);

    QHash<QString, QStringList> reordered;
    for (const auto& group : inventory.groups()) {
        if (group.type != u"urltest") continue;
        // Sort key of one member: class 0 is promoted, 1 keeps its place in the middle, 2 goes
        // last. `position` is the preferred rank within class 0, and `index` the old place.
        struct Place {
            int cls = 1;
            int position = 0;
            int index = 0;
        };
        std::vector<Place> places;
        // With members A, B, C, D, C preferred and A unreachable, the keys are A (2,0,0), B
        // (1,0,1), C (0,0,2) and D (1,0,3), so the new order is C, B, D, A.
        for (int i = 0; i < group.members.size(); ++i) {
            const QString& member = group.members[i];
            Place place{1, 0, i};
            if (inventory.endpoint(member)) {
                if (const auto rank = nodeRanks.constFind(member); rank != nodeRanks.cend()) {
                    place = {0, *rank, i};
                } else if (unreachable.contains(member)) {
                    place.cls = 2;
                }
            } else if (useGroupRanks) {
                // A nested group takes the rank of its best preferred node or stays in the middle;
                // it is never put last. On equal rank with a direct node, the old order decides.
                if (const int rank = groupRanks.rankOf(member); rank != kNoRank) place = {0, rank, i};
            }
            places.push_back(place);
        }
        // The index makes every key unique, so the result is fixed although std::sort is not
        // stable.
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
            return std::tie(a.cls, a.position, a.index) < std::tie(b.cls, b.position, b.index);
        });
        QStringList members;
        for (const auto& place : places) members << group.members[place.index];
        if (members != group.members) reordered.insert(group.tag, members);
    }
    if (reordered.isEmpty()) return {UrltestRewrite::Outcome::Unchanged, {}};

    Json copy = config;
    for (auto& outbound : copy["outbounds"]) {
        const auto members = reordered.constFind(textOf(outbound.value("tag", Json())));
        if (members == reordered.cend()) continue;
        Json list = Json::array();
        for (const auto& member : *members) list.push_back(toStdString(member));
        outbound["outbounds"] = std::move(list);
    }
    // The order of the two checks matters: the first returns false for anything but two objects,
    // and the second calls value(), which throws on other types.
    if (!sameOutsideOutbounds(config, copy) || !sameOutboundsExceptUrltestOrder(config, copy)) return {};
    const QStringList before = validateEngineConfig(config);
    for (const auto& issue : validateEngineConfig(copy)) {
        // Only new issues refuse the rewrite; one the original configuration already had does not
        // block it.
        if (!before.contains(issue)) return {};
    }
    return {UrltestRewrite::Outcome::Rewritten, std::move(copy)};
}

bool sameOutsideOutbounds(const Json& before, const Json& after) {
    if (!sameKeys(before, after)) return false;
    for (const auto& item : before.items()) {
        // Dumps are compared because == treats the numbers 1 and 1.0 as equal, while their text
        // differs.
        if (item.key() != "outbounds" && item.value().dump() != after.at(item.key()).dump()) return false;
    }
    return true;
}

// Outbounds are compared by position, so moving, adding or removing one fails. A missing or
// non-array "outbounds" fails too.
bool sameOutboundsExceptUrltestOrder(const Json& before, const Json& after) {
    const auto& a = before.value("outbounds", Json());
    const auto& b = after.value("outbounds", Json());
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Json& x = a[i];
        const Json& y = b[i];
        if (!sameKeys(x, y) || x.value("tag", Json()) != y.value("tag", Json())) return false;
        // Reading the type from `before` is enough: a changed type fails the dump comparison of
        // the "type" member below.
        const bool urltest = x.value("type", Json()) == Json("urltest");
        for (const auto& item : x.items()) {
            const Json& other = y.at(item.key());
            if (urltest && item.key() == "outbounds") {
                if (sortedMembers(item.value()) != sortedMembers(other)) return false;
            } else if (item.value().dump() != other.dump()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace qm
