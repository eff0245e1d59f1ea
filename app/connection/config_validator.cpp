/*
 * Checks that the tags in an engine configuration fit together and reports each problem as a short
 * code with the tags involved, such as "missing-member:a->b". The first two steps of run() gather
 * the known tags and the groups; the checks after them rely on both being complete, since a
 * reference may name an outbound that comes later. Issues come out in the order of the steps, and
 * an empty list means none was found. The configuration itself is only read.
 */
#include "app/connection/config_validator.h"

#include "common/utf8.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

namespace qm {
namespace {

std::optional<QString> textOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> textAt(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : textOf(*it);
}

const Json* memberAt(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isGroupType(const std::optional<QString>& type) {
    return type && (*type == u"selector" || *type == u"urltest");
}

// Good for one run, because tags and issues pile up in its fields. It holds the configuration by
// reference, so that must outlive it.
class Validator {
public:
    explicit Validator(const Json& config) : m_config(config) {}

    QStringList run() {
        const Json* outbounds = memberAt(m_config, "outbounds");
        // Returned alone, as there are no outbound tags to check anything against.
        if (!outbounds || !outbounds->is_array()) return {QStringLiteral("outbounds-missing")};
        readOutbounds(*outbounds);
        readEndpointTags();
        checkOutbounds(*outbounds);
        findGroupCycles();
        checkReferences();
        return m_issues;
    }

private:
    void readOutbounds(const Json& outbounds) {
        for (const auto& outbound : outbounds) {
            const auto tag = textAt(outbound, "tag");
            if (!tag) {
                m_issues << QStringLiteral("outbound-malformed");
                continue;
            }
            // Reported once per repeat: three outbounds with one tag give two issues.
            if (m_known.contains(*tag)) m_issues << QStringLiteral("duplicate-tag:") + *tag;
            m_known.insert(*tag);
            if (!isGroupType(textAt(outbound, "type"))) continue;
            QStringList members;
            if (const Json* list = memberAt(outbound, "outbounds"); list && list->is_array()) {
                for (const auto& member : *list) {
                    // A member that is not a text is kept as its JSON text, so the number 5 is
                    // looked up, and if need be reported, as "5".
                    members << (member.is_string() ? *textOf(member) : fromStdString(member.dump()));
                }
            }
            if (!m_groups.contains(*tag)) m_groupOrder << *tag;
            // When a tag repeats, the members of the last group replace the earlier ones, while
            // m_groupOrder keeps the first position and holds the tag once.
            m_groups.insert(*tag, members);
        }
    }

    void readEndpointTags() {
        const Json* endpoints = memberAt(m_config, "endpoints");
        if (!endpoints || !endpoints->is_array()) return;
        for (const auto& endpoint : *endpoints) {
            // Endpoints can be named like outbounds, so their tags count as known. They are
            // neither tested for duplicates nor reported when the tag is missing.
            if (const auto tag = textAt(endpoint, "tag")) m_known.insert(*tag);
        }
    }

    void checkOutbounds(const Json& outbounds) {
        for (const auto& outbound : outbounds) {
            const auto tag = textAt(outbound, "tag");
            if (!tag) continue;
            if (const auto group = m_groups.constFind(*tag); group != m_groups.cend()) checkGroup(*tag, *group, outbound);
            // An empty detour counts as none. Detours of outbounds are checked here, those of the
            // other sections in checkReferences.
            if (const auto detour = textAt(outbound, "detour"); detour && !detour->isEmpty() && !m_known.contains(*detour)) {
                m_issues << QStringLiteral("missing-detour:") + *tag + QStringLiteral("->") + *detour;
            }
        }
    }

    void checkGroup(const QString& tag, const QStringList& members, const Json& outbound) {
        if (members.isEmpty()) m_issues << QStringLiteral("empty-group:") + tag;
        // A set drops repeats, so a, b, a gives 2 against 3. The group gets one issue however many
        // members repeat.
        if (QSet<QString>(members.begin(), members.end()).size() != members.size()) {
            m_issues << QStringLiteral("duplicate-member:") + tag;
        }
        for (const auto& member : members) {
            if (!m_known.contains(member)) m_issues << QStringLiteral("missing-member:") + tag + QStringLiteral("->") + member;
        }
        // Compared with the group's own members, not all known tags: a default that exists
        // elsewhere is still reported.
        if (const auto fallback = textAt(outbound, "default");
            fallback && !fallback->isEmpty() && !members.contains(*fallback)) {
            m_issues << QStringLiteral("default-not-a-member:") + tag + QStringLiteral("->") + *fallback;
        }
    }

    // Walks the groups depth first and marks each one. Meeting a group still in progress means the
    // walk has come back to it: with a holding b and b holding a, the walk from a marks both,
    // meets a again and reports "cycle:a". A group already done is not walked again, so one shared
    // by two parents is no cycle.
    void findGroupCycles() {
        enum class Mark { InProgress, Done };
        QHash<QString, Mark> marks;
        const std::function<void(const QString&)> visit = [&](const QString& tag) {
            const auto group = m_groups.constFind(tag);
            // Nodes and unknown tags have no members and end the walk.
            if (group == m_groups.cend()) return;
            if (const auto mark = marks.constFind(tag); mark != marks.cend()) {
                if (*mark == Mark::InProgress) m_issues << QStringLiteral("cycle:") + tag;
                return;
            }
            marks.insert(tag, Mark::InProgress);
            for (const auto& member : *group) visit(member);
            // Inserted anew instead of written through an iterator, because the visits in between
            // may have grown the hash and invalidated it.
            marks.insert(tag, Mark::Done);
        };
        // A QHash has no fixed order; going by the list makes the same configuration give the same
        // issues in the same order.
        for (const auto& tag : m_groupOrder) visit(tag);
    }

    void checkReferences() {
        if (const Json* route = memberAt(m_config, "route"); route && route->is_object()) {
            // The check helpers accept null for an absent key, so the lookups are passed on
            // untested.
            checkReference(QStringLiteral("route.final"), memberAt(*route, "final"));
            checkRuleList(QStringLiteral("route.rules"), memberAt(*route, "rules"));
            checkDetourList(QStringLiteral("route.rule_set"), memberAt(*route, "rule_set"));
        }
        if (const Json* dns = memberAt(m_config, "dns"); dns && dns->is_object()) {
            checkDetourList(QStringLiteral("dns.servers"), memberAt(*dns, "servers"));
            checkRuleList(QStringLiteral("dns.rules"), memberAt(*dns, "rules"));
        }
        checkDetourList(QStringLiteral("endpoints"), memberAt(m_config, "endpoints"));
        checkDetourList(QStringLiteral("inbounds"), memberAt(m_config, "inbounds"));
        checkDetourList(QStringLiteral("services"), memberAt(m_config, "services"));
        if (const Json* ntp = memberAt(m_config, "ntp"); ntp && ntp->is_object()) {
            checkReference(QStringLiteral("ntp.detour"), memberAt(*ntp, "detour"));
        }
    }

    void checkReference(const QString& path, const Json* value) {
        if (!value) return;
        const auto tag = textOf(*value);
        // Only a non-empty text counts as a reference; other kinds of value are passed over
        // without an issue.
        if (tag && !tag->isEmpty() && !m_known.contains(*tag)) m_issues << QStringLiteral("dangling:") + path + QStringLiteral("->") + *tag;
    }

    // Logical rules nest their rules; every level reports under the same path.
    void checkRuleList(const QString& path, const Json* rules) {
        if (!rules || !rules->is_array()) return;
        for (const auto& rule : *rules) {
            if (!rule.is_object()) continue;
            // The path names the list, not the rule's position: an unknown tag x gives
            // "dangling:route.rules.outbound->x" for whichever rule holds it.
            checkReference(path + QStringLiteral(".outbound"), memberAt(rule, "outbound"));
            checkRuleList(path, memberAt(rule, "rules"));
        }
    }

    void checkDetourList(const QString& path, const Json* list) {
        if (!list || !list->is_array()) return;
        for (const auto& item : *list) {
            if (!item.is_object()) continue;
            // Both keys are looked up in every list, and one that an item does not have passes as
            // null.
            checkReference(path + QStringLiteral(".detour"), memberAt(item, "detour"));
            checkReference(path + QStringLiteral(".download_detour"), memberAt(item, "download_detour"));
        }
    }

    const Json& m_config;
    QStringList m_issues;
    // Tags of outbounds, groups included, and of endpoints: what a reference may name.
    QSet<QString> m_known;
    QHash<QString, QStringList> m_groups;
    QStringList m_groupOrder;  // first position of each group tag
};

}  // namespace

QStringList validateEngineConfig(const Json& config) {
    return Validator(config).run();
}

}  // namespace qm
