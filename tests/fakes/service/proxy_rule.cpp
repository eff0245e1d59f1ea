#include "tests/fakes/service/proxy_rule.h"

namespace qm::test {
namespace {

// How closely `pattern` names `host`: -1 when it does not, above every wildcard when exact.
qsizetype closeness(const QString& pattern, const QString& host) {
    if (pattern.compare(host, Qt::CaseInsensitive) == 0) return std::numeric_limits<qsizetype>::max();
    if (!pattern.startsWith(QLatin1String("*."))) return -1;
    const auto suffix = QStringView(pattern).mid(1);  // ".test"
    return host.size() > suffix.size() && host.endsWith(suffix, Qt::CaseInsensitive) ? suffix.size() : -1;
}

}  // namespace

std::optional<ProxyRule> ruleFor(const std::vector<ProxyRule>& rules, const QString& host) {
    std::optional<ProxyRule> best;
    qsizetype bestCloseness = -1;
    for (const auto& rule : rules) {
        const auto score = closeness(rule.pattern, host);
        if (score > bestCloseness) {
            best = rule;
            bestCloseness = score;
        }
    }
    return best;
}

}  // namespace qm::test
