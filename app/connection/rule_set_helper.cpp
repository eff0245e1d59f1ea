/*
 * Replaces remote rule sets in an engine configuration with local files and keeps those files up
 * to date. rewriteRuleSets() first seeds missing files from the shipped assets, then turns each
 * remote entry whose file is usable into a local one. refreshRuleSetsOnce() downloads the files
 * again at most once per interval, using addresses passed in or saved in the store. Both paths
 * write through replaceFile() and recognise a usable file by its first bytes. The store may be
 * null; then no saved addresses, entity tags or refresh time are used.
 */
#include "app/connection/rule_set_helper.h"

#include "app/service/key_value_store.h"
#include "app/service/pooled_http_client.h"
#include "common/log.h"
#include "common/utf8.h"

#include <QFile>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace qm {
namespace {

QString pathIn(const QString& dir, const QString& name) {
    return dir + QLatin1Char('/') + name;
}

// Writes `bytes` to `path` + `suffix`, flushed to disk, then renames it over `path`: a file
// cut short by a crash never replaces a good one.
bool replaceFile(const QString& path, const QString& suffix, const QByteArray& bytes) {
    const QString temporary = path + suffix;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The order matters: flush() hands Qt's buffer to the system, and only then can fsync() put it
    // on disk. A short write fails the whole step.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written) {
        QFile::remove(temporary);
        return false;
    }
    // The system call replaces an existing target in one step, whereas QFile::rename() refuses to
    // overwrite one.
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

}  // namespace

bool isBinaryRuleSet(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return false;
    return startsAsRuleSet(file.read(4));
}

RuleSetHelper::RuleSetHelper(DirectoryQuery ruleSetDir, KeyValueStore* store, QString assetDir)
    : m_ruleSetDir(std::move(ruleSetDir)), m_store(store), m_assetDir(std::move(assetDir)) {}

// Lets one seeding run at a time; a caller that arrives meanwhile waits for that run instead of
// writing the same temporary files.
QCoro::Task<> RuleSetHelper::ensureSeeded(QString dir, QStringList names) {
    if (m_seeding) {
        // A copy, because the first caller resets m_seeding while others may still be waiting on
        // it.
        const Shared<void> running = *m_seeding;
        co_await running;
        co_return;
    }
    const auto run = Shared<void>::run(seedRuleSetFiles(std::move(dir), std::move(names)));
    m_seeding = run;
    co_await run;
    m_seeding.reset();
}

QCoro::Task<> RuleSetHelper::seedRuleSetFiles(QString dir, QStringList names) {
    for (const QString& name : names) {
        const QString path = pathIn(dir, name);
        // A usable file stays, so a downloaded rule set is not overwritten by the shipped one.
        if (isBinaryRuleSet(path)) continue;
        QFile asset(pathIn(m_assetDir, name));
        // A name without a shipped asset is skipped, and its entry stays remote unless a download
        // supplies the file.
        if (!asset.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = asset.readAll();
        if (bytes.isEmpty()) continue;
        replaceFile(path, QStringLiteral(".seed"), bytes);
    }
    co_return;
}

// The tree is held by reference across waits, so the caller must keep it alive until the task
// ends.
QCoro::Task<> RuleSetHelper::rewriteRuleSets(Json& tree) {
    try {
        if (!tree.is_object() || !tree.contains("route") || !tree["route"].is_object()) co_return;
        Json& route = tree["route"];
        if (!route.contains("rule_set") || !route["rule_set"].is_array() || route["rule_set"].empty()) co_return;
        const auto dir = co_await m_ruleSetDir();
        if (!dir) co_return;

        // Fetched again after the wait: the reference into the tree may not be held across it.
        const auto remoteName = [](const Json& entry) -> std::optional<QString> {
            if (!entry.is_object() || entry.value("type", Json()) != "remote") return std::nullopt;
            return ruleSetFileName(entry);
        };
        QStringList names;
        for (const Json& entry : tree["route"]["rule_set"]) {
            if (const auto name = remoteName(entry)) names.append(*name);
        }
        if (names.isEmpty()) co_return;
        co_await ensureSeeded(*dir, names);

        for (Json& entry : tree["route"]["rule_set"]) {
            const auto name = remoteName(entry);
            // Checked after seeding. An entry whose file is still missing or not binary stays
            // remote, so the engine can fetch it by itself.
            if (!name || !isBinaryRuleSet(pathIn(*dir, *name))) continue;
            // A remote entry for geo.srs becomes a local one with the path rules/geo.srs; the
            // members erased below only describe a download.
            entry["type"] = "local";
            entry["path"] = toStdString(QStringLiteral("rules/") + *name);
            entry.erase("url");
            entry.erase("download_detour");
            entry.erase("update_interval");
        }
    } catch (const std::exception& error) {
        log::write(log::Level::Debug, QStringLiteral("RuleSetHelper.rewriteRuleSets failed: ") + QString::fromUtf8(error.what()));
    }
}

RuleSetUrls RuleSetHelper::loadRuleSetUrls() const {
    RuleSetUrls urls;
    if (!m_store) return urls;
    const auto stored = m_store->getString(kUrlsKey);
    if (!stored || stored->isEmpty()) return urls;
    return readRuleSetUrls(stored->toUtf8());
}

// Returns the number of files replaced, and 0 at once when there are no addresses or a refresh is
// already running.
QCoro::Task<int> RuleSetHelper::refreshRuleSetsOnce(RuleSetUrls urls) {
    if (urls.isEmpty()) urls = loadRuleSetUrls();
    if (urls.isEmpty() || m_refreshing) co_return 0;
    m_refreshing = true;
    // The destructor clears the flag on every way out, exceptions included; a flag left set would
    // block all later refreshes.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_refreshing};
    co_return co_await refreshRuleSets(std::move(urls));
}

// The returned function captures this helper, so it must not be called after the helper is gone.
std::function<QCoro::Task<int>()> RuleSetHelper::savedRefresh() {
    return [this] { return refreshRuleSetsOnce({}); };
}

QCoro::Task<int> RuleSetHelper::refreshRuleSets(RuleSetUrls urls) {
    const auto dir = co_await m_ruleSetDir();
    if (!dir) co_return 0;
    Clock& clock = Clock::instance();
    if (m_store) {
        const qint64 last = m_store->getInt(kLastRefreshKey).value_or(0);
        const qint64 now = clock.nowUtcMs();
        // Skips only a recent refresh. No saved time (0) or a clock that was set back, such as
        // last 5000 and now 4000, lets the refresh go ahead.
        if (last > 0 && now >= last && now - last < kRefreshIntervalMs) co_return 0;
    }

    int replaced = 0;
    {
        PooledHttpClient client(kConnectLimit);
        for (const RuleSetUrl& entry : urls) {
            if (co_await downloadRuleSet(client, *dir, entry)) ++replaced;
        }
    }
    // Saved even when no file was replaced, so the next attempt waits for the interval as well.
    if (m_store) (void)co_await m_store->setInt(kLastRefreshKey, clock.nowUtcMs());
    co_return replaced;
}

QCoro::Task<bool> RuleSetHelper::downloadRuleSet(PooledHttpClient& client, const QString& dir, const RuleSetUrl& entry) {
    // Names also come back from the saved copy of the addresses, so they are checked again here.
    if (!isValidRuleSetFileName(entry.fileName)) co_return false;
    const QUrl url(entry.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) co_return false;

    const QString etagKey = kEtagKeyPrefix + entry.fileName;
    HttpRequest request;
    request.url = url;
    // The address came with the configuration; a redirect may not take the download elsewhere.
    request.redirects = Redirects::SameOrigin;
    if (m_store) {
        // The saved tag lets the server answer 304 when nothing changed; that is not 200, so the
        // file on disk stays.
        if (const auto etag = m_store->getString(etagKey); etag && !etag->isEmpty()) {
            request.headers.append({QByteArrayLiteral("if-none-match"), etag->toUtf8()});
        }
    }
    const HttpExchange exchange = co_await client.send(std::move(request), kResponseLimit);
    if (!exchange.answer || exchange.answer->status != 200 || !startsAsRuleSet(exchange.answer->body)) co_return false;
    // The file is replaced before its tag is saved. In the other order, a failed write would leave
    // a new tag beside the old file, and later requests would be told that nothing changed.
    if (!replaceFile(pathIn(dir, entry.fileName), QStringLiteral(".new"), exchange.answer->body)) co_return false;

    const QByteArray etag = exchange.answer->header(QByteArrayLiteral("etag")).trimmed();
    if (m_store && !holdsSeveralEtags(etag)) {
        // Without a tag in the answer the old one is removed, because it described the previous
        // content.
        if (etag.isEmpty()) (void)co_await m_store->remove(etagKey);
        else (void)co_await m_store->setString(etagKey, QString::fromUtf8(etag));
    }
    co_return true;
}

}  // namespace qm
