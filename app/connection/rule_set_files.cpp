/*
 * Reads and checks text that comes from outside before the rule-set helper uses it. Names taken
 * from a configuration entry or from the saved list pass through isValidRuleSetFileName() before
 * they become paths. The functions keep no state and answer bad input with an empty or false
 * result.
 */
#include "app/connection/rule_set_files.h"

#include "common/utf8.h"

#include <QUrl>

namespace qm {

void putRuleSetUrl(RuleSetUrls& urls, const QString& fileName, const QString& url) {
    for (RuleSetUrl& entry : urls) {
        if (entry.fileName == fileName) {
            entry.url = url;
            return;
        }
    }
    urls.append({fileName, url});
}

// Text that is not a JSON object gives an empty list.
RuleSetUrls readRuleSetUrls(QByteArrayView json) {
    RuleSetUrls urls;
    const auto parsed = parseJson(json);
    if (!parsed || !parsed->is_object()) return urls;
    for (const auto& [key, value] : parsed->items()) {
        if (!value.is_string()) continue;
        const QString name = fromStdString(key);
        const QString url = fromStdString(value.get_ref<const std::string&>());
        if (!name.isEmpty() && !url.isEmpty()) putRuleSetUrl(urls, name, url);
    }
    return urls;
}

bool isValidRuleSetFileName(const QString& name) {
    if (!name.endsWith(QLatin1String(".srs")) || name.contains(QLatin1String(".."))) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    }
    return true;
}

std::optional<QString> ruleSetFileName(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto url = readText(entry, "url");
    if (!url || url->isEmpty()) return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid()) return std::nullopt;
    // Split before decoding, so an encoded slash stays inside its segment (and is refused).
    const QString path = parsed.path(QUrl::FullyEncoded);
    if (path.isEmpty()) return std::nullopt;
    // A path of /sets/geo.srs gives "geo.srs"; a query is not part of the path. A path ending in a
    // slash gives an empty name, which the check refuses.
    const QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    if (!isValidRuleSetFileName(name)) return std::nullopt;
    return name;
}

bool startsAsRuleSet(QByteArrayView bytes) {
    return bytes.size() >= 4 && bytes.startsWith("SRS");
}

bool holdsSeveralEtags(QByteArrayView value) {
    bool quoted = false;
    // The value "a,b" in one pair of quotes is a single tag, while "a", "b" has a comma outside
    // the quotes and counts as several.
    for (const char c : value) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) return true;
    }
    return false;
}

}  // namespace qm
