#pragma once

#include "app/connection/config_rewrite.h"
#include "app/connection/rule_set_helper.h"
#include "common/json.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace qm {

class KeyValueStore;

// The download address of every rule set that has a file name.
RuleSetUrls collectRuleSetUrls(const Json& tree);

// Prepares the configuration before each start: selector default, node order, local rule sets.
// The app root provides one to the pages below it.
class ConfigHelper : public QObject {
    Q_OBJECT
public:
    // Answers the configuration it was given when it declines or fails.
    using ReorderStep = std::function<QCoro::Task<QString>(QString config, std::optional<QString> zone)>;

    // `store` may be null: the addresses are then not saved.
    ConfigHelper(RuleSetHelper& ruleSets, KeyValueStore* store, ReorderStep reorderForConnect, QObject* parent = nullptr);

    QCoro::Task<QString> prepareForConnect(QString config, std::optional<QString> zone);
    QCoro::Task<QString> localizeRuleSets(QString config);
    QCoro::Task<> saveRuleSetUrls(RuleSetUrls urls);

    // Of the last configuration localised; the daily refresh reads it.
    const RuleSetUrls& ruleSetUrls() const { return m_ruleSetUrls; }

private:
    RuleSetHelper& m_ruleSets;
    KeyValueStore* m_store;
    ReorderStep m_reorderForConnect;
    RuleSetUrls m_ruleSetUrls;
};

}  // namespace qm
