/*
 * Takes a configuration text through the steps before a start, each step receiving the text the
 * one before it returned. localizeRuleSets is the step with side effects: it replaces
 * m_ruleSetUrls, starts a save of the addresses and lets the rule-set helper work on the decoded
 * tree before encoding it again.
 */
#include "app/connection/config_helper.h"

#include "app/service/key_value_store.h"
#include "common/async.h"
#include "common/log.h"
#include "common/utf8.h"

namespace qm {

RuleSetUrls collectRuleSetUrls(const Json& tree) {
    RuleSetUrls urls;
    if (!tree.is_object()) return urls;
    const auto route = tree.find("route");
    if (route == tree.end() || !route->is_object()) return urls;
    const auto ruleSets = route->find("rule_set");
    if (ruleSets == route->end() || !ruleSets->is_array()) return urls;
    for (const Json& entry : *ruleSets) {
        if (!entry.is_object()) continue;
        const auto url = readText(entry, "url");
        const auto name = ruleSetFileName(entry);
        // Entries without an address or a file name are passed over; the others are still
        // collected.
        if (url && !url->isEmpty() && name) putRuleSetUrl(urls, *name, *url);
    }
    return urls;
}

ConfigHelper::ConfigHelper(RuleSetHelper& ruleSets, KeyValueStore* store, ReorderStep reorderForConnect, QObject* parent)
    : QObject(parent),
      m_ruleSets(ruleSets), m_store(store), m_reorderForConnect(std::move(reorderForConnect)) {}

QCoro::Task<QString> ConfigHelper::prepareForConnect(QString config, std::optional<QString> zone) {
    QString prepared = setSelectorDefault(config, zone);
    // The last use of both values, so they can be moved; without a reorder step the text goes on
    // as it is.
    if (m_reorderForConnect) prepared = co_await m_reorderForConnect(std::move(prepared), std::move(zone));
    co_return co_await localizeRuleSets(std::move(prepared));
}

QCoro::Task<QString> ConfigHelper::localizeRuleSets(QString config) {
    auto tree = decodeConfig(config);
    if (!tree || !tree->is_object()) {
        const QString reason = tree ? QStringLiteral("the configuration is not a JSON object") : tree.error().message;
        log::write(log::Level::Debug, QStringLiteral("ConfigHelper: local rule-set rewrite skipped: ") + reason);
        co_return config;
    }
    // Collected before the rewrite, which works on this same tree.
    m_ruleSetUrls = collectRuleSetUrls(*tree);
    // Not awaited, so the start does not wait for the store. The task takes its own copy of the
    // list, which a later call may replace.
    detach(saveRuleSetUrls(m_ruleSetUrls), "saveRuleSetUrls");
    co_await m_ruleSets.rewriteRuleSets(*tree);
    co_return encodeConfig(*tree);
}

QCoro::Task<> ConfigHelper::saveRuleSetUrls(RuleSetUrls urls) {
    // An empty list leaves the addresses saved earlier in place.
    if (urls.isEmpty() || !m_store) co_return;
    Json object = Json::object();
    for (const RuleSetUrl& entry : urls) object[toStdString(entry.fileName)] = toStdString(entry.url);
    // A failed save keeps the copy before it; the next connect saves again.
    (void)co_await m_store->setString(RuleSetHelper::kUrlsKey, encodeJsonText(object));
}

}  // namespace qm
