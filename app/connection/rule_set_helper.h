#pragma once

#include "app/connection/rule_set_files.h"
#include "common/async.h"
#include "common/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace qm {

class KeyValueStore;
class PooledHttpClient;

// The file at `path` starts as a rule set.
bool isBinaryRuleSet(const QString& path);

// Keeps the rule-set files in the host's rule-set directory: seeds them from the files that
// ship with App, turns remote entries whose file is present into local ones, and refreshes
// the files from their addresses at most once a day.
class RuleSetHelper {
public:
    using DirectoryQuery = std::function<QCoro::Task<std::optional<QString>>()>;

    static inline const QString kUrlsKey = QStringLiteral("ruleset_urls_json");
    static inline const QString kLastRefreshKey = QStringLiteral("ruleset_last_refresh_ms");
    static inline const QString kEtagKeyPrefix = QStringLiteral("ruleset_etag_");
    static constexpr qint64 kRefreshIntervalMs = 86'400'000;
    static constexpr Millis kResponseLimit{30'000};
    // Making a connection to a rule-set host may take longer than to the service.
    static constexpr Millis kConnectLimit{15'000};

    // `store` may be null (no preferences): no daily gate, no ETags, no saved addresses.
    RuleSetHelper(DirectoryQuery ruleSetDir, KeyValueStore* store, QString assetDir);

    QCoro::Task<> ensureSeeded(QString dir, QStringList names);
    QCoro::Task<> seedRuleSetFiles(QString dir, QStringList names);
    // Edits `tree` in place; on an error it stays as far as it was edited.
    QCoro::Task<> rewriteRuleSets(Json& tree);
    RuleSetUrls loadRuleSetUrls() const;
    // Answers the number of files replaced; 0 while another refresh runs.
    QCoro::Task<int> refreshRuleSetsOnce(RuleSetUrls urls);
    QCoro::Task<int> refreshRuleSets(RuleSetUrls urls);

    // The refresh the tunnel provider runs once connected: the saved addresses, one refresh at
    // a time, and no daily stamp when there is nothing to fetch.
    std::function<QCoro::Task<int>()> savedRefresh();

private:
    QCoro::Task<bool> downloadRuleSet(PooledHttpClient& client, const QString& dir, const RuleSetUrl& entry);

    DirectoryQuery m_ruleSetDir;
    KeyValueStore* m_store;
    QString m_assetDir;
    std::optional<Shared<void>> m_seeding;
    bool m_refreshing = false;
};

}  // namespace qm
